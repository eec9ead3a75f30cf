/*
 * Builds the Server Information tab once, as three group boxes in a scrolling grid: Information
 * and Server status stacked in column 0, and Properties spanning both rows of column 1.
 * ServerOverview supplies the rows of the Information and Properties groups, and each value label
 * is stored in a map under its caption or property key. The Show methods later walk the same row
 * lists and look up the labels by those keys, so the captions and keys must match the ones stored
 * here. ShowStatus sets the state picture, the texts and the enabled state of the four action
 * buttons from ServerStatusFields.
 */
#include "gui/servers/ServerInfoPage.h"

#include "core/servers/ServerOverview.h"
#include "gui/servers/ElidedLabel.h"
#include "gui/servers/ServerPictures.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* valueLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    label->setObjectName(objectName);
    return label;
}

// Captions use the window text colour at alpha 165 out of 255, so they read dimmer than the values
// beside them.
QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette muted = label->palette();
    QColor color = muted.color(QPalette::WindowText);
    color.setAlpha(165);
    muted.setColor(QPalette::WindowText, color);
    label->setPalette(muted);
    return label;
}

QFormLayout* formLayout(QWidget* parent)
{
    // Shared by both forms: left-aligned captions, fields that grow to the full width, and fixed
    // spacing and margins.
    auto* form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(8);
    form->setContentsMargins(16, 14, 16, 14);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

// A circular arrow (restart) or a power symbol struck through (terminate).
QIcon actionIcon(bool restart, const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.8, Qt::SolidLine, Qt::RoundCap));
    if (restart) {
        // Qt arc angles are in sixteenths of a degree. This arc starts at 70° and sweeps 290°
        // anticlockwise, which leaves a 70° gap between 0° and 70° where the filled triangle forms
        // the arrowhead.
        p.drawArc(QRectF(7, 7, 18, 18), 70 * 16, 290 * 16);
        QPainterPath arrow;
        arrow.moveTo(20.5, 3.5);
        arrow.lineTo(20.5, 12.5);
        arrow.lineTo(12.5, 8.5);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(arrow);
    } else {
        // Starting at 125° and sweeping 290° ends at 55°, which leaves a 70° gap centred on the
        // top for the bar drawn from (16,5) to (16,15).
        p.drawArc(QRectF(7, 8, 18, 18), 125 * 16, 290 * 16);
        p.drawLine(QPointF(16, 5), QPointF(16, 15));
    }
    return QIcon(pixmap);
}

} // namespace

ServerInfoPage::ServerInfoPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ServerInfoPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ServerInfoContent"));
    scroll->setWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);

    // Information group.
    auto* information = new QGroupBox(QStringLiteral("Information"), content);
    information->setObjectName(QStringLiteral("InformationGroup"));
    auto* infoForm = formLayout(information);
    // An empty TServer is passed only to learn which rows exist. Object names drop every
    // non-letter, so "Session Name:" becomes Info_SessionName.
    for (const auto& line : ServerOverview::InformationRows(TServer())) {
        static const QRegularExpression notLetters(QStringLiteral("[^A-Za-z]"));
        QLabel* value = valueLabel(QStringLiteral("Info_") + QString(line.first).remove(notLetters), information);
        infoForm->addRow(captionLabel(line.first, information), value);
        m_information.insert(line.first, value);
    }
    grid->addWidget(information, 0, 0);

    // Status group.
    auto* status = new QGroupBox(QStringLiteral("Server status"), content);
    status->setObjectName(QStringLiteral("ServerStatusGroup"));
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(16, 14, 16, 14);
    statusLayout->setSpacing(10);
    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(8);
    m_statePicture = new QLabel(status);
    m_statePicture->setObjectName(QStringLiteral("StatusPicture"));
    m_statePicture->setFixedSize(20, 20);
    statusLine->addWidget(m_statePicture);
    m_statusText = new QLabel(status);
    m_statusText->setObjectName(QStringLiteral("StatusText"));
    QFont statusFont = m_statusText->font();
    statusFont.setPointSizeF(statusFont.pointSizeF() + 2);
    statusFont.setWeight(QFont::DemiBold);
    m_statusText->setFont(statusFont);
    statusLine->addWidget(m_statusText, 1);
    statusLayout->addLayout(statusLine);
    auto* dateLine = new QHBoxLayout;
    dateLine->addWidget(captionLabel(QStringLiteral("Start Date:"), status));
    m_startDate = valueLabel(QStringLiteral("StartDateText"), status);
    dateLine->addWidget(m_startDate, 1);
    statusLayout->addLayout(dateLine);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_start = new QPushButton(QStringLiteral("Start"), status);
    m_start->setObjectName(QStringLiteral("StartButton"));
    m_stop = new QPushButton(QStringLiteral("Stop"), status);
    m_stop->setObjectName(QStringLiteral("StopButton"));
    for (QPushButton* button : {m_start, m_stop}) {
        button->setMinimumWidth(88);
        buttons->addWidget(button);
    }
    const QColor glyph = palette().color(QPalette::ButtonText);
    m_restart = new QToolButton(status);
    m_restart->setObjectName(QStringLiteral("RestartButton"));
    m_restart->setToolTip(QStringLiteral("Restart server"));
    m_restart->setIcon(actionIcon(true, glyph));
    m_terminate = new QToolButton(status);
    m_terminate->setObjectName(QStringLiteral("TerminateButton"));
    m_terminate->setToolTip(QStringLiteral("Terminate server"));
    // The terminate glyph uses a fixed red instead of the palette colour that the restart glyph
    // uses.
    m_terminate->setIcon(actionIcon(false, QColor(0xe8, 0x5d, 0x5d)));
    for (QToolButton* button : {m_restart, m_terminate}) {
        button->setIconSize(QSize(20, 20));
        // The tool buttons are sized from the Start button's size hint, 4 px wider than it is
        // tall, so a hint 30 px high gives 34x30 to line up with the push buttons.
        button->setFixedSize(m_start->sizeHint().height() + 4, m_start->sizeHint().height());
        buttons->addWidget(button);
    }
    buttons->addStretch();
    statusLayout->addLayout(buttons);
    statusLayout->addStretch();
    grid->addWidget(status, 1, 0);

    // Properties group.
    auto* properties = new QGroupBox(QStringLiteral("Properties"), content);
    properties->setObjectName(QStringLiteral("PropertiesGroup"));
    auto* propertyForm = formLayout(properties);
    for (const ServerOverview::PropertyRow& property : ServerOverview::PropertyRows()) {
        const QString key = QString::fromLatin1(property.Key);
        QLabel* value = valueLabel(QStringLiteral("Property_") + key, properties);
        propertyForm->addRow(captionLabel(QString::fromLatin1(property.Caption), properties), value);
        m_properties.insert(key, value);
    }
    // Properties spans rows 0 and 1 of column 1. Equal column stretch splits the width evenly, and
    // the stretch on the empty row 2 takes the spare height.
    grid->addWidget(properties, 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void ServerInfoPage::ShowServer(const TServer& server)
{
    // Each caption must be one that the constructor stored, because the value label is looked up
    // by it.
    for (const auto& line : ServerOverview::InformationRows(server))
        m_information.value(line.first)->setText(line.second);
}

void ServerInfoPage::ShowStatus(TServState state, const ServerStatusFields& fields)
{
    m_statePicture->setPixmap(ServerPictures::StatePicture(state, 20));
    m_statePicture->setToolTip(ServerPictures::StateName(state));
    m_statusText->setText(fields.StatusText());
    m_startDate->setText(fields.StartDate());
    // Each button is enabled from ServerStatusFields; ServerLifecycleController connects their
    // clicks.
    m_start->setEnabled(fields.CanStart());
    m_stop->setEnabled(fields.CanStop());
    m_restart->setEnabled(fields.CanRestart());
    m_terminate->setEnabled(fields.CanTerminate());
}

void ServerInfoPage::ShowProperties(const PropertyCache& cache)
{
    // Keys are converted from Latin-1 the same way as when the labels were stored, so each lookup
    // finds its label.
    for (const ServerOverview::PropertyRow& property : ServerOverview::PropertyRows())
        m_properties.value(QString::fromLatin1(property.Key))->setText(ServerOverview::PropertyText(cache, property));
}
