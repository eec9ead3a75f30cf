#include "gui/chat/ChatPage.h"

#include <QVBoxLayout>

ChatPage::ChatPage(QWidget* parent) : Page(tr("Chat"), parent)
{
    setObjectName(QStringLiteral("Page_Chat"));
    new QVBoxLayout(this);
}
