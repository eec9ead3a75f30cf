#pragma once

#include "core/servers/TServer.h"

#include <QString>

// One change of the registry, applied to info.conf as it is at the time of writing. The server
// concerned is found by its ID; when several lines share that ID, the one with the same folder.
class TServerChange
{
public:
    enum class Kind
    {
        Add,
        Remove,
        Update,
    };

    static TServerChange Add(const TServer& entry) { return TServerChange(Kind::Add, TServer(), entry); }
    static TServerChange Remove(const TServer& old) { return TServerChange(Kind::Remove, old, old); }
    // Only the fields that differ between old and entry are written, so a field another user
    // changed meanwhile keeps their value.
    static TServerChange Update(const TServer& old, const TServer& entry)
    {
        return TServerChange(Kind::Update, old, entry);
    }

    Kind ChangeKind() const { return m_kind; }
    // The entry as this program last read it (remove, update).
    const TServer& Old() const { return m_old; }
    // The entry to add, or the updated entry.
    const TServer& Entry() const { return m_entry; }

private:
    TServerChange(Kind kind, const TServer& old, const TServer& entry) : m_kind(kind), m_old(old), m_entry(entry) {}

    Kind m_kind;
    TServer m_old;
    TServer m_entry;
};
