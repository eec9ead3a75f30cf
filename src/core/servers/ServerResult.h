#pragma once

#include <QString>

// Outcome of a registry write: success, or a failure with a sentence the GUI can show.
class ServerResult
{
public:
    static ServerResult Success() { return ServerResult(true, QString()); }
    static ServerResult Failure(const QString& error) { return ServerResult(false, error); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& error() const { return m_error; }

private:
    ServerResult(bool ok, const QString& error) : m_ok(ok), m_error(error) {}

    bool m_ok;
    QString m_error;
};
