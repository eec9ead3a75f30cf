#include "gui/access/UsersPage.h"

#include <QVBoxLayout>

UsersPage::UsersPage(QWidget* parent) : Page(tr("Users"), parent)
{
    setObjectName(QStringLiteral("Page_Users"));
    new QVBoxLayout(this);
}
