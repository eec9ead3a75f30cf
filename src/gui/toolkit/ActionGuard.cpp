#include "ActionGuard.h"

#include "MessageBox.h"
#include "platform/SilentAbort.h"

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
