#pragma once

#include <QString>

// The SSH login of the program: where and as whom it connects. One process-wide copy lives in
// LoginState; saved logins, login keys and host-mode access texts fill it.
struct ConnectionSettings
{
    static constexpr quint16 DefaultPort = 22;
    static constexpr const char* DefaultUsername = "quarryman";

    QString Host;
    quint16 Port = DefaultPort;
    QString Username = QString::fromLatin1(DefaultUsername);
    QString Password;

    bool operator==(const ConnectionSettings& other) const
    {
        return Host == other.Host && Port == other.Port && Username == other.Username && Password == other.Password;
    }
    bool operator!=(const ConnectionSettings& other) const { return !(*this == other); }
};
