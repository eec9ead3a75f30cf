#pragma once

#include "gui/toolkit/Page.h"

// Page 6: tells the user that the page they asked for needs a permission they lack.
class PermErrorPage : public Page
{
    Q_OBJECT

public:
    explicit PermErrorPage(QWidget* parent = nullptr);
};
