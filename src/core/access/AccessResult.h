#pragma once

#include <QString>

// Outcome of an access or saved-login operation: success, or a failure with a text the GUI can show.
// The title is set where the program has a fixed box title for the failure (for example "Invalid key").
class AccessResult
{
public:
    static AccessResult Success() { return AccessResult(true, QString(), QString()); }
    static AccessResult Failure(const QString& error, const QString& title = QString())
    {
        return AccessResult(false, error, title);
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& error() const { return m_error; }
    const QString& title() const { return m_title; }

private:
    AccessResult(bool ok, const QString& error, const QString& title) : m_ok(ok), m_error(error), m_title(title) {}

    bool m_ok;
    QString m_error;
    QString m_title;
};
