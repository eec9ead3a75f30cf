#include "core/transport/CommandBatch.h"

#include <QRandomGenerator>

CommandBatch::CommandBatch()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_marker = "@@batch-" + QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

int CommandBatch::Add(const QString& command)
{
    const int index = m_count++;
    const QString marker = QString::fromLatin1(m_marker);
    // Standard output goes straight out (fd 3); standard error is gathered and printed after the
    // section's status line. The line end before the marker is ours: output without one stays exact.
    // The command has a subshell of its own, so that its "exit" ends only itself; the "x" keeps the
    // trailing line ends of standard error.
    m_script += QStringLiteral("{ e=$( ( %1\n) 2>&1 >&3 3>&- </dev/null; s=$?; printf x; exit $s ); s=$?; } 3>&1; "
                               "printf '\\n%2 %3 %d\\n%s\\n%2.\\n' \"$s\" \"${e%x}\"\n")
                    .arg(command, marker, QString::number(index));
    return index;
}

QString CommandBatch::SectionFunction(const QString& name)
{
    // Add's framing with the marker and the index as arguments; its own variables have names of
    // their own, as the command shares the shell with the script that runs it.
    return name + QStringLiteral(
                      "() {\n"
                      "  _bm=$1 _bi=$2; shift 2\n"
                      "  { _be=$( ( \"$@\"\n) 2>&1 >&3 3>&- </dev/null; _bs=$?; printf x; exit $_bs ); _bs=$?; } 3>&1\n"
                      "  printf '\\n%s %s %d\\n%s\\n%s.\\n' \"$_bm\" \"$_bi\" \"$_bs\" \"${_be%x}\" \"$_bm\"\n"
                      "}\n");
}

void CommandBatch::AddShell(const QString& text)
{
    m_script += text + QLatin1Char('\n');
}

QString CommandBatch::Command() const
{
    return m_script;
}

void CommandBatch::Parse(const TCommandResult& answer)
{
    m_whole = answer;
    m_results = QVector<TCommandResult>(m_count);
    m_ran = QVector<bool>(m_count, false);
    const QByteArray& out = answer.StdOut;
    const QByteArray head = "\n" + m_marker + " ";
    const QByteArray tail = "\n" + m_marker + ".\n";
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = out.indexOf(head, pos);
        if (at < 0)
            return;
        const qsizetype lineStart = at + head.size();
        const qsizetype lineEnd = out.indexOf('\n', lineStart);
        if (lineEnd < 0)
            return;
        const qsizetype end = out.indexOf(tail, lineEnd);
        if (end < 0)
            return;
        const QList<QByteArray> fields = out.mid(lineStart, lineEnd - lineStart).split(' ');
        bool indexOk = false;
        bool statusOk = false;
        const int index = fields.value(0).toInt(&indexOk);
        const int status = fields.value(1).toInt(&statusOk);
        if (fields.size() != 2 || !indexOk || !statusOk || index < 0 || index >= m_count)
            return;
        TCommandResult& result = m_results[index];
        result.StdOut = out.mid(pos, at - pos);
        result.ExitStatus = status;
        result.StdErr = out.mid(lineEnd + 1, end - lineEnd - 1);
        m_ran[index] = true;
        pos = end + tail.size();
    }
}

bool CommandBatch::Ran(int index) const
{
    return index >= 0 && index < m_ran.size() && m_ran[index];
}

TCommandResult CommandBatch::Result(int index) const
{
    if (Ran(index))
        return m_results[index];
    TCommandResult missing = m_whole;
    missing.StdOut.clear();
    if (missing.ok()) {
        missing.ExitStatus = -1;
        missing.Failure = QStringLiteral("No answer");
    } else if (missing.ExitStatus == 0) {
        missing.ExitStatus = -1;
    }
    return missing;
}
