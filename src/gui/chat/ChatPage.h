#pragma once

#include "gui/toolkit/Page.h"

// Page 4: the user chat shared by everyone on the host.
class ChatPage : public Page
{
    Q_OBJECT

public:
    explicit ChatPage(QWidget* parent = nullptr);
};
