/*
 * Builds the side bar's server list: a "SERVERS" title row with a reload button whose icon is
 * drawn in code, and a list view painted by ServerListDelegate over the model. A user's pick
 * leaves as serverClicked, delivered later through the event queue. SetSelectedIndex marks the
 * open server in code, and the m_settingSelection flag keeps that change from being reported back
 * as a pick. A model reset clears the selection, so the open server must be marked again
 * afterwards.
 */
#include "gui/servers/ServerListPanel.h"

#include "gui/servers/ServerListDelegate.h"
#include "gui/servers/ServerListModel.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two arrows chasing each other round a circle.
QIcon reloadIcon(const QColor& color)
{
    // Drawn on a 32 px transparent pixmap; the button shows it at 16 px.
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(7, 7, 18, 18);
    p.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap));
    // Two arcs of 140 degrees, starting at 20 and 200 degrees (Qt counts in sixteenths of a
    // degree), leave two 40 degree gaps where the arrowheads sit.
    p.drawArc(ring, 20 * 16, 140 * 16);
    p.drawArc(ring, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QPointF& tip : {QPointF(24.6, 10.8), QPointF(7.4, 21.2)}) {
        // dir is 1 for the tip on the right half and -1 for the left one, mirroring the triangle
        // so the two heads point opposite ways round the ring.
        const qreal dir = tip.x() > 16 ? 1 : -1;
        QPainterPath arrow;
        arrow.moveTo(tip + QPointF(dir * 1.5, dir * 5.0));
        arrow.lineTo(tip + QPointF(-dir * 5.0, dir * 0.5));
        arrow.lineTo(tip + QPointF(dir * 3.5, -dir * 3.0));
        arrow.closeSubpath();
        p.drawPath(arrow);
    }
    return QIcon(pixmap);
}

} // namespace

ServerListPanel::ServerListPanel(ServerListModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("ServerListPanelContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("SERVERS"), this);
    title->setObjectName(QStringLiteral("MutedText"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 0.85);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(titleFont);
    titleRow->addWidget(title);
    titleRow->addStretch();
    m_reload = new QToolButton(this);
    m_reload->setObjectName(QStringLiteral("ReloadServersButton"));
    m_reload->setToolTip(QStringLiteral("Reload all servers"));
    // The icon takes the palette's window text colour as it is at construction.
    m_reload->setIcon(reloadIcon(palette().color(QPalette::WindowText)));
    m_reload->setIconSize(QSize(16, 16));
    m_reload->setAutoRaise(true);
    m_reload->setFixedSize(26, 26);
    titleRow->addWidget(m_reload);
    layout->addLayout(titleRow);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("ServerList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ServerListDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view use one size for every row, which holds because the delegate returns the same
    // height for all of them.
    m_list->setUniformItemSizes(true);
    // Mouse tracking makes the view report hover to the delegate without a button held.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The viewport paints no background of its own; the delegate draws each row's background.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    layout->addWidget(m_list, 1);

    // Forwards the click straight on as this panel's signal.
    connect(m_reload, &QToolButton::clicked, this, &ServerListPanel::reloadRequested);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &ServerListPanel::OnCurrentChanged);
    // A reset empties the selection model; the controller marks the open server again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_list->clearSelection(); });
}

void ServerListPanel::SetSelectedIndex(int index)
{
    // Raised for the duration so OnCurrentChanged ignores the currentChanged that setCurrentIndex
    // emits.
    m_settingSelection = true;
    // Any index outside the rows, -1 included, clears the mark; with 3 rows, index 3 clears as
    // well.
    if (index < 0 || index >= m_model->rowCount()) {
        m_list->selectionModel()->clear();
    } else {
        const QModelIndex item = m_model->index(index);
        m_list->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        // Scrolls so the marked entry is in sight.
        m_list->scrollTo(item);
    }
    m_settingSelection = false;
}

void ServerListPanel::OnCurrentChanged(const QModelIndex& current)
{
    // An invalid current index, as after the selection is cleared, is not a pick.
    if (m_settingSelection || !current.isValid())
        return;
    // Told once the view has finished with the mouse or key event: opening a server may show a box
    // and move the selection back.
    const int row = current.row();
    // The queued call captures the row by value, so it emits the row picked even if the selection
    // has moved by the time it runs.
    QMetaObject::invokeMethod(
        this, [this, row] { emit serverClicked(row); }, Qt::QueuedConnection);
}
