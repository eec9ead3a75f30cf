#pragma once

#include "gui/toolkit/Page.h"

// Page 3: the users of the host (online list and users manager).
class UsersPage : public Page
{
    Q_OBJECT

public:
    explicit UsersPage(QWidget* parent = nullptr);
};
