#pragma once

#include "app/Page.h"

class QLabel;

// Page 5: the program's version and the maker's links.
class AboutPage : public Page
{
    Q_OBJECT

public:
    explicit AboutPage(QWidget* parent = nullptr);

private:
    QLabel* m_heading = nullptr;
};
