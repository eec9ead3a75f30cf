#include "AboutPage.h"

#include "toolkit/Icons.h"
#include "update/TAppVersion.h"

#include <QLabel>
#include <QVBoxLayout>

AboutPage::AboutPage(QWidget* parent) : Page(tr("About"), parent)
{
    setObjectName(QStringLiteral("Page_About"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(8);
    auto* logo = new QLabel(this);
    logo->setPixmap(Icons::AppIcon().pixmap(64, 64));
    layout->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Velmora"), this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    name->setFont(nameFont);
    layout->addWidget(name);
    m_heading = new QLabel(QStringLiteral("Version %1").arg(TAppVersion::ProgramVersion().VersionToText(3)), this);
    m_heading->setObjectName(QStringLiteral("AboutVersion"));
    layout->addWidget(m_heading);
    layout->addStretch();
}
