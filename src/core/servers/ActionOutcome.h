#pragma once

#include <QString>

// What a start, stop, restart, terminate or console command came to, for the GUI to show: a refusal
// ("Access error" box, then the operation is abandoned) or a failure (warning box) with its title
// and text. Done, Ignored and Cancelled show nothing.
class ActionOutcome
{
public:
    enum class Kind
    {
        Done,      // carried out
        Ignored,   // nothing to do (already stopping, empty command, no server open)
        Cancelled, // the user answered No
        Refused,   // the access does not allow it
        Failed,    // carried out and failed
    };

    static ActionOutcome Done() { return ActionOutcome(Kind::Done, QString(), QString()); }
    static ActionOutcome Ignored() { return ActionOutcome(Kind::Ignored, QString(), QString()); }
    static ActionOutcome Cancelled() { return ActionOutcome(Kind::Cancelled, QString(), QString()); }
    static ActionOutcome Refused(const QString& refusal)
    {
        return ActionOutcome(Kind::Refused, QStringLiteral("Access error"), refusal);
    }
    static ActionOutcome Failed(const QString& title, const QString& text)
    {
        return ActionOutcome(Kind::Failed, title, text);
    }

    Kind kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }

private:
    ActionOutcome(Kind kind, const QString& title, const QString& text) : m_kind(kind), m_title(title), m_text(text) {}

    Kind m_kind;
    QString m_title;
    QString m_text;
};
