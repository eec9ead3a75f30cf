/*
 * Shows the host's accounts as a read-only list: one item per account, marked with a drawn picture
 * when the account is disabled or online. When there are no accounts, a centred label replaces the
 * list. ShowAccounts takes the accounts and online names from its caller and rebuilds everything.
 * The constructor calls it with empty lists, so the page starts on the empty label. The button
 * only passes its click on as openManagerRequested.
 */
#include "gui/access/UsersPage.h"

#include "gui/toolkit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The side of every drawn picture and of the list's icon size, so icons are shown without scaling.
constexpr int PictureSize = 18;
}

UsersPage::UsersPage(QWidget* parent) : Page(tr("Users"), parent)
{
    setObjectName(QStringLiteral("Page_Users"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    auto* hint = new QLabel(tr("The accounts of this host. Accounts with a green dot are signed in now."), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    top->addWidget(hint, 1);
    m_openManager = new QPushButton(QStringLiteral("Open accounts manager"), this);
    m_openManager->setObjectName(QStringLiteral("OpenManagerButton"));
    m_openManager->setProperty("accent", true);
    top->addWidget(m_openManager);
    layout->addLayout(top);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("UserList"));
    m_list->setIconSize(QSize(PictureSize, PictureSize));
    // No selection and no focus: the list is only for display.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list, 1);

    m_empty = new QLabel(tr("No accounts to show. Open the accounts manager to load them."), this);
    m_empty->setObjectName(QStringLiteral("NoAccountsLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    layout->addWidget(m_empty);

    connect(m_openManager, &QPushButton::clicked, this, &UsersPage::openManagerRequested);
    // With empty lists the list is hidden and the empty label is shown until accounts are given.
    ShowAccounts({}, {});
}

QPixmap UsersPage::DisabledPicture(int size)
{
    // A grey ring with a bar across: the account may not sign in.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is at least 1.5 wide. At the 18-pixel size, 18 * 0.12 = 2.16.
    QPen pen(QColor(0x9a, 0x9f, 0xa8), qMax(1.5, size * 0.12));
    p.setPen(pen);
    // At size 18 the inset is 2.7, so the ring's box is 12.6 pixels square.
    const qreal inset = size * 0.15;
    const QRectF box(inset, inset, size - 2 * inset, size - 2 * inset);
    p.drawEllipse(box);
    // The bar runs from lower left to upper right, a fifth of the box in from each side.
    p.drawLine(QPointF(box.left() + box.width() * 0.2, box.bottom() - box.height() * 0.2),
               QPointF(box.right() - box.width() * 0.2, box.top() + box.height() * 0.2));
    return pixmap;
}

QPixmap UsersPage::OnlinePicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring(0x3d, 0xd6, 0x8c);
    // A translucent outer disc in the same color forms a halo around the solid inner dot.
    ring.setAlpha(70);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setBrush(QColor(0x3d, 0xd6, 0x8c));
    // At size 18 the inset is 5.04, leaving an inner dot about 7.9 pixels wide inside the 16-pixel
    // halo.
    const qreal inset = size * 0.28;
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    return pixmap;
}

void UsersPage::ShowAccounts(const QList<TAccount>& accounts, const QStringList& online)
{
    m_list->clear();
    // A transparent picture for enabled offline accounts keeps their names lined up with the
    // marked ones.
    QPixmap blank(PictureSize, PictureSize);
    blank.fill(Qt::transparent);
    const QPixmap disabled = DisabledPicture(PictureSize);
    const QPixmap onlinePicture = OnlinePicture(PictureSize);
    for (const TAccount& account : accounts) {
        auto* item = new QListWidgetItem(account.Username, m_list);
        // Disabled takes precedence: a disabled account gets the disabled picture even when its
        // name is in the online list.
        if (!account.Enabled) {
            item->setIcon(QIcon(disabled));
            item->setToolTip(tr("Disabled"));
            // The UserRole data names the state as text: "disabled", "online", or nothing for an
            // enabled account that is offline.
            item->setData(Qt::UserRole, QStringLiteral("disabled"));
            item->setForeground(Theme::MutedText());
        } else if (account.Online(online)) {
            item->setIcon(QIcon(onlinePicture));
            item->setToolTip(tr("Online"));
            item->setData(Qt::UserRole, QStringLiteral("online"));
        } else {
            item->setIcon(QIcon(blank));
        }
    }
    // Exactly one of the list and the empty label is visible at a time.
    m_list->setVisible(!accounts.isEmpty());
    m_empty->setVisible(accounts.isEmpty());
}
