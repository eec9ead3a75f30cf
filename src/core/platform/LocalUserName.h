#pragma once

#include <QString>

// The name of the user logged in to this computer (shown as "administrator (<name>)").
QString LocalUserName();
