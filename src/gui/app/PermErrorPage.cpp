/*
 * Lays out a warning icon, a bold title and grey text, taken from the AccessGuards error-page
 * strings. Stretches above and below keep the block centred vertically on the page.
 */
#include "gui/app/PermErrorPage.h"

#include "core/access/AccessGuards.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/MessageBox.h"

#include <QLabel>
#include <QVBoxLayout>

PermErrorPage::PermErrorPage(QWidget* parent) : Page(tr("Access"), parent)
{
    setObjectName(QStringLiteral("Page_PermError"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::DialogIcon(TDialogKind::Warning, 56));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = new QLabel(QString::fromLatin1(AccessGuards::ErrorPageTitle), this);
    title->setObjectName(QStringLiteral("PermErrorTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is one and a half times the label's point size, so 10 pt becomes 15 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text = new QLabel(QString::fromLatin1(AccessGuards::ErrorPageText), this);
    text->setObjectName(QStringLiteral("PermErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #a8a8a8;"));
    layout->addWidget(text);
    layout->addStretch();
}
