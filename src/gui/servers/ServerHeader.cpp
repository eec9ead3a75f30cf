/*
 * Builds the header strip above a server's tabs: an icon, a name line and a detail line, a state
 * picture with its text, and a close button whose click is forwarded as closeRequested. ShowServer
 * and ShowState only replace the contents of existing labels, so they can be called again on every
 * refresh without rebuilding any widget.
 */
#include "gui/servers/ServerHeader.h"

#include "core/servers/ServerOverview.h"
#include "gui/servers/ElidedLabel.h"
#include "gui/servers/ServerPictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws an X in the given colour with two round-capped strokes across a transparent 24x24 pixmap,
// from (7,7) to (17,17) and from (17,7) to (7,17).
QIcon closeIcon(const QColor& color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(17, 17));
    p.drawLine(QPointF(17, 7), QPointF(7, 17));
    return QIcon(pixmap);
}

} // namespace

ServerHeader::ServerHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ServerHeader"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 14, 14, 10);
    layout->setSpacing(14);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ServerHeaderIcon"));
    m_icon->setFixedSize(IconSize, IconSize);
    layout->addWidget(m_icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("ServerHeaderName"));
    QFont nameFont = m_name->font();
    // The name font is 1.6 times the default point size, so a 9 pt default becomes 14.4 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    texts->addWidget(m_name);
    m_detail = new ElidedLabel(this);
    m_detail->setObjectName(QStringLiteral("ServerHeaderDetail"));
    QPalette muted = m_detail->palette();
    QColor mutedColor = muted.color(QPalette::WindowText);
    // An alpha of 160 out of 255 dims the detail text, and the state text reuses the same dimmed
    // palette.
    mutedColor.setAlpha(160);
    muted.setColor(QPalette::WindowText, mutedColor);
    m_detail->setPalette(muted);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);

    auto* state = new QHBoxLayout;
    state->setSpacing(6);
    m_statePicture = new QLabel(this);
    m_statePicture->setObjectName(QStringLiteral("ServerHeaderStatePicture"));
    m_statePicture->setFixedSize(16, 16);
    state->addWidget(m_statePicture);
    m_stateText = new QLabel(this);
    m_stateText->setObjectName(QStringLiteral("ServerHeaderStateText"));
    m_stateText->setPalette(muted);
    state->addWidget(m_stateText);
    layout->addLayout(state);
    layout->addSpacing(8);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("CloseServerPaneButton"));
    m_close->setToolTip(QStringLiteral("Close server pane"));
    // The X is drawn once, in the header's window text colour as it is at construction.
    m_close->setIcon(closeIcon(palette().color(QPalette::WindowText)));
    m_close->setIconSize(QSize(18, 18));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(32, 32);
    layout->addWidget(m_close, 0, Qt::AlignTop);

    connect(m_close, &QToolButton::clicked, this, &ServerHeader::closeRequested);
}

void ServerHeader::ShowServer(const TServer& server)
{
    // The icon is rendered at IconSize, which matches the label's fixed size.
    m_icon->setPixmap(ServerPictures::Icon(server.Image, IconSize));
    m_name->setText(server.Name);
    m_detail->setText(ServerOverview::HeaderDetail(server));
}

void ServerHeader::ShowState(TServState state, const QString& statusText)
{
    // The state picture is drawn at 16 px to fit its fixed 16x16 label, and its tooltip names the
    // state.
    m_statePicture->setPixmap(ServerPictures::StatePicture(state, 16));
    m_statePicture->setToolTip(ServerPictures::StateName(state));
    m_stateText->setText(statusText);
}
