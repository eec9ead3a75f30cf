/*
 * Builds the About page: a header with icon, name and program version, a panel with this build's
 * version, the service's version and the check button, and a row of link buttons. ShowVersions is
 * the one place that refreshes the labels and the button from m_options, m_serverVersion and
 * m_checking, and the constructor, PageShown and both setters call it. CheckForUpdates sets
 * m_checking and starts a VersionQueryThread owned by the page. QueryAnswered runs on the page's
 * thread, hands the answer to UpdateChecker with UpdateUi, clears the flag and emits
 * endProgramRequested when the check ends the program.
 */
#include "gui/update/AboutPage.h"

#include "BuildConfig.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"
#include "gui/toolkit/UrlOpener.h"
#include "gui/update/UpdateUi.h"
#include "gui/update/VersionQueryThread.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The link buttons in the order of their tags.
struct TLink
{
    // Read with fromLatin1 for the caption and object name; the url is read with fromUtf8 both for
    // the tooltip and in OpenLink.
    const char* caption;
    const char* objectName;
    const char* url;
};

// An entry's index is the tag its button passes to OpenLink, and each button is built from one
// entry, so its caption, object name, tooltip and opened URL always belong together.
const TLink Links[] = {
    {"Website", "WebsiteButton", BuildConfig::WebsiteUrl},
    {"YouTube", "YouTubeButton", BuildConfig::VideoUrl},
    {"Twitter", "TwitterButton", BuildConfig::SocialUrl},
    {"Email", "EmailButton", BuildConfig::MailUrl},
};

// The colour comes from a style sheet on the label itself, so it holds whatever palette the parent
// has; the parent owns and deletes the label.
QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    return label;
}

} // namespace

AboutPage::AboutPage(QWidget* parent) : Page(tr("About"), parent)
{
    setObjectName(QStringLiteral("Page_About"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* logo = new QLabel(this);
    logo->setPixmap(Icons::AppIcon().pixmap(64, 64));
    header->addWidget(logo);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(QStringLiteral("Velmora"), this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // Scales the label's own default size, e.g. 10 pt becomes 18 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    name->setFont(nameFont);
    names->addWidget(name);
    m_heading = mutedLabel(QStringLiteral("Version %1").arg(TAppVersion::ProgramVersion().VersionToText(3)), this);
    m_heading->setObjectName(QStringLiteral("AboutVersion"));
    names->addWidget(m_heading);
    names->setAlignment(Qt::AlignVCenter);
    header->addLayout(names);
    header->addStretch();
    layout->addLayout(header);
    layout->addSpacing(6);

    // The two versions and the button that renews the service's one, in a panel of their own.
    auto* versions = new QFrame(this);
    versions->setObjectName(QStringLiteral("AboutVersions"));
    versions->setMaximumWidth(520);
    // The id selector limits the background and border to the frame itself, so the labels and the
    // button inside do not draw them too.
    versions->setStyleSheet(QStringLiteral("#AboutVersions { background: #191919; border: 1px solid #2e2e2e; "
                                           "border-radius: 8px; }"));
    auto* grid = new QGridLayout(versions);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    grid->addWidget(mutedLabel(QStringLiteral("This version:"), versions), 0, 0);
    m_thisVersion = new QLabel(versions);
    m_thisVersion->setObjectName(QStringLiteral("ThisVersion"));
    grid->addWidget(m_thisVersion, 0, 1);
    grid->addWidget(mutedLabel(QStringLiteral("Server version:"), versions), 1, 0);
    m_serverVersionLabel = new QLabel(versions);
    m_serverVersionLabel->setObjectName(QStringLiteral("ServerVersion"));
    grid->addWidget(m_serverVersionLabel, 1, 1);
    // Column 2 stays empty and takes the spare width, which pushes the button in column 3 to the
    // panel's right edge.
    grid->setColumnStretch(2, 1);
    m_checkButton = new QPushButton(QStringLiteral("Check for updates"), versions);
    m_checkButton->setObjectName(QStringLiteral("CheckUpdatesButton"));
    m_checkButton->setProperty("accent", true);
    // Spans rows 0 and 1, so the button sits vertically centred beside both versions.
    grid->addWidget(m_checkButton, 0, 3, 2, 1, Qt::AlignVCenter);
    m_notSetUp = mutedLabel(QStringLiteral("Update checks are not set up for this build."), versions);
    m_notSetUp->setObjectName(QStringLiteral("UpdatesNotSetUp"));
    // Spans all four columns; ShowVersions shows it only when no service is configured.
    grid->addWidget(m_notSetUp, 2, 0, 1, 4);
    layout->addWidget(versions);

    auto* links = new QHBoxLayout;
    links->setSpacing(8);
    for (int tag = 0; tag < int(std::size(Links)); ++tag) {
        auto* button = new QPushButton(QString::fromLatin1(Links[tag].caption), this);
        button->setObjectName(QString::fromLatin1(Links[tag].objectName));
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QString::fromUtf8(Links[tag].url));
        // tag is captured by value, so each button opens its own entry; with this as the context,
        // the connection goes when the page does.
        connect(button, &QPushButton::clicked, this, [this, tag] { OpenLink(tag); });
        links->addWidget(button);
    }
    links->addStretch();
    layout->addLayout(links);
    layout->addStretch();

    connect(m_checkButton, &QPushButton::clicked, this, &AboutPage::CheckForUpdates);
    // Fills the labels at once, before the page is first shown.
    ShowVersions();
}

void AboutPage::PageShown()
{
    ShowVersions();
}

void AboutPage::SetCheckOptions(const UpdateCheckOptions& options)
{
    m_options = options;
    ShowVersions();
}

void AboutPage::SetServerVersion(const TAppVersion& version)
{
    m_serverVersion = version;
    ShowVersions();
}

void AboutPage::ShowVersions()
{
    const bool configured = m_options.ServiceConfigured();
    m_thisVersion->setText(TAppVersion::ProgramVersion().VersionToText(3));
    // While a check runs, the label keeps its "checking..." even when PageShown or a setter calls
    // this.
    if (!m_checking)
        m_serverVersionLabel->setText(configured ? m_serverVersion.VersionToText(3) : QStringLiteral("-"));
    // Disabled both without a service and during a check; with the guard in CheckForUpdates, at
    // most one query runs at a time.
    m_checkButton->setEnabled(configured && !m_checking);
    m_notSetUp->setVisible(!configured);
}

void AboutPage::CheckForUpdates()
{
    // Repeats the button's rule, so a direct call during a check or without a service does
    // nothing.
    if (m_checking || !m_options.ServiceConfigured())
        return;
    m_checking = true;
    m_serverVersionLabel->setText(QStringLiteral("checking..."));
    m_checkButton->setEnabled(false);

    // A child of the page: if the page goes while the service is being asked, the query is cut short.
    auto* query = new VersionQueryThread(m_options, CheckDelayMs, this);
    connect(query, &VersionQueryThread::answered, this, &AboutPage::QueryAnswered, Qt::QueuedConnection);
    // The thread deletes itself once run has returned; if the page goes first, the destructor
    // waits for it as a child.
    connect(query, &QThread::finished, query, &QObject::deleteLater);
    query->start();
}

void AboutPage::QueryAnswered(const UpdateClient::TVersionQuery& query)
{
    // A failed query leaves the last reported version in place.
    if (query.Ok)
        m_serverVersion = query.Version;
    // The check is given the answer already fetched, so it does not ask the service a second time;
    // its boxes are shown here, on the page's thread.
    UpdateUi ui;
    UpdateChecker checker(ui, m_options);
    const TUpdateCheck check = checker.CheckForUpdates(query);

    // Cleared only after the checker's boxes have returned, so while they are open the button
    // stays disabled and the label still says "checking...".
    m_checking = false;
    ShowVersions();
    // Emitted after the page's labels are restored.
    if (check.Next == TUpdateNext::EndProgram)
        emit endProgramRequested();
}

void AboutPage::OpenLink(int tag)
{
    // tag only ever comes from the loop over Links, so it is within the array.
    UrlOpener::Open(QUrl(QString::fromUtf8(Links[tag].url)));
}
