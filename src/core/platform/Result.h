#pragma once

#include "core/platform/MessageKind.h"

#include <QString>

#include <optional>
#include <utility>

// How an operation of the core ended.
enum class TResultStatus
{
    Done,      // carried out
    Ignored,   // nothing to do (already stopping, empty input, no server open)
    Cancelled, // the user answered No
    Refused,   // the access does not allow it: an "Access error" box, then the action is abandoned
    Failed,    // tried and failed; the message says why
    Conflict,  // not done: someone else changed the shared data since it was read
};

// The end of a core operation as the GUI shows it: its status and, when there is something to say,
// the box's kind, title and text. Done, Ignored and Cancelled show nothing. The core never shows
// a box; the GUI reports a result in one place.
class ResultBase
{
public:
    static constexpr const char* AccessErrorTitle = "Access error";

    TResultStatus status() const { return m_status; }
    bool ok() const { return m_status == TResultStatus::Done; }
    explicit operator bool() const { return ok(); }
    bool refused() const { return m_status == TResultStatus::Refused; }
    bool conflict() const { return m_status == TResultStatus::Conflict; }

    TDialogKind kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }
    // The failure's sentence (the text); empty after a success.
    const QString& error() const { return m_text; }

protected:
    ResultBase() = default;
    ResultBase(TResultStatus status, TDialogKind kind, const QString& title, const QString& text)
        : m_status(status), m_kind(kind), m_title(title), m_text(text)
    {
    }

    TResultStatus m_status = TResultStatus::Done;
    TDialogKind m_kind = TDialogKind::Warning;
    QString m_title;
    QString m_text;
};

// An operation's result: a value (none for Result<>) when it was done, else why not.
template <typename T = void>
class Result : public ResultBase
{
public:
    Result(T value) : m_value(std::move(value)) {}

    static Result Done(T value) { return Result(std::move(value)); }
    static Result Ignored() { return Result(TResultStatus::Ignored, TDialogKind::Warning, QString(), QString()); }
    static Result Cancelled() { return Result(TResultStatus::Cancelled, TDialogKind::Warning, QString(), QString()); }
    static Result Refused(const QString& refusal)
    {
        return Result(TResultStatus::Refused, TDialogKind::Error, QString::fromLatin1(AccessErrorTitle), refusal);
    }
    static Result Failure(const QString& text, const QString& title = QString(),
                          TDialogKind kind = TDialogKind::Warning)
    {
        return Result(TResultStatus::Failed, kind, title, text);
    }
    static Result Conflict(const QString& text)
    {
        return Result(TResultStatus::Conflict, TDialogKind::Warning, QString(), text);
    }
    // The same end without a value, for passing another operation's failure on.
    static Result From(const ResultBase& other)
    {
        return Result(other.status(), other.kind(), other.title(), other.text());
    }

    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

private:
    Result(TResultStatus status, TDialogKind kind, const QString& title, const QString& text)
        : ResultBase(status, kind, title, text)
    {
    }

    std::optional<T> m_value;
};

template <>
class Result<void> : public ResultBase
{
public:
    Result() = default;

    static Result Done() { return Result(); }
    static Result Success() { return Result(); }
    static Result Ignored() { return Result(TResultStatus::Ignored, TDialogKind::Warning, QString(), QString()); }
    static Result Cancelled() { return Result(TResultStatus::Cancelled, TDialogKind::Warning, QString(), QString()); }
    static Result Refused(const QString& refusal)
    {
        return Result(TResultStatus::Refused, TDialogKind::Error, QString::fromLatin1(AccessErrorTitle), refusal);
    }
    static Result Failure(const QString& text, const QString& title = QString(),
                          TDialogKind kind = TDialogKind::Warning)
    {
        return Result(TResultStatus::Failed, kind, title, text);
    }
    static Result Conflict(const QString& text)
    {
        return Result(TResultStatus::Conflict, TDialogKind::Warning, QString(), text);
    }
    static Result From(const ResultBase& other)
    {
        return Result(other.status(), other.kind(), other.title(), other.text());
    }

private:
    Result(TResultStatus status, TDialogKind kind, const QString& title, const QString& text)
        : ResultBase(status, kind, title, text)
    {
    }
};
