/*
 * Runs user actions behind one catch point and turns core results into message boxes. Report shows
 * a refusal and then throws ESilentAbort, which Run catches without showing a second dialog.
 */
#include "gui/toolkit/ActionGuard.h"

#include "core/platform/Result.h"
#include "core/platform/SilentAbort.h"
#include "gui/toolkit/MessageBox.h"

#include <QApplication>

bool ActionGuard::Run(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const ESilentAbort&) {
        return false;
    } catch (const std::exception& error) {
        ShowDialog(QApplication::applicationName(), QString::fromUtf8(error.what()), TDialogKind::Error);
        return false;
    }
}

void ActionGuard::Report(const ResultBase& result)
{
    if (result.refused()) {
        ShowDialog(result.title(), result.text(), TDialogKind::Error);
        throw ESilentAbort();
    }
    // A failed or conflicting result with an empty text shows nothing.
    if ((result.status() == TResultStatus::Failed || result.conflict()) && !result.text().isEmpty())
        ShowDialog(result.title(), result.text(), result.kind());
}
