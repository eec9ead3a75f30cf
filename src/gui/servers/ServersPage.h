#pragma once

#include "gui/toolkit/Page.h"

class QLabel;
class QStackedLayout;

// Page 0: the server view. Until a server is opened from the side bar it shows a hint instead.
class ServersPage : public Page
{
    Q_OBJECT

public:
    explicit ServersPage(QWidget* parent = nullptr);

    // Puts the server view in place; ShowServerView switches between it and the hint.
    void SetServerView(QWidget* view);
    void ShowServerView(bool show);

private:
    QStackedLayout* m_stack = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_view = nullptr;
};
