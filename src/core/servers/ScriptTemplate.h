#pragma once

#include <QString>
#include <QStringList>

// Fills the "%S" placeholders of a shell script template with values. The template's author may
// have put a placeholder anywhere: bare, inside '…', "…" or $'…', in a here-document or a comment.
// Each value is written so that the shell reads it back as exactly that text in the place it
// stands, never as code, whatever the quoting around it.
class ScriptTemplate
{
public:
    // The n-th "%S" (or "%s") becomes values[n], "%%" a single "%". Any other "%", or more
    // placeholders than values, is an error: false, and out is left alone.
    static bool Fill(const QString& pattern, const QStringList& values, QString& out);
};
