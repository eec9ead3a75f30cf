#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Failures of the SSH layer. They never leave the command runner except as exit status -1.
class ESshError : public std::exception
{
public:
    explicit ESshError(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Failures of the platform's socket layer (name resolution, connect, select).
class ESocketError : public ESshError
{
public:
    using ESshError::ESshError;
};

// The host offered a key that differs from the one recorded for it, and the key was not accepted.
class EHostKeyError : public ESshError
{
public:
    using ESshError::ESshError;
};
