/*
 * A non-modal progress dialog for one transfer. ShowTransfer fills the labels, centres and shows
 * the window and lets it paint once; UpdateTransfer moves the bar and the "done / total" byte
 * counts; HideTransfer hides it. The constructor lays out the turning animation beside the title
 * and subtitle, then the bar, then the byte counts. A close from the window manager is refused, so
 * only HideTransfer takes the window away.
 */
#include "gui/files/TransferWindow.h"

#include "core/remotefs/RemoteFiles.h"
#include "gui/files/TransferAnimation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

TransferWindow::TransferWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("TransferWindow");
    setWindowTitle("Working. Please wait");
    setModal(false);

    m_animation = new TransferAnimation(this);
    m_animation->setObjectName("Animation");
    m_title = new QLabel(this);
    m_title->setObjectName("Title");
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName("Subtitle");

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("Progress");
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);

    m_transferData = new QLabel(this);
    m_transferData->setObjectName("Transfer_Data");
    m_transferMax = new QLabel(this);
    m_transferMax->setObjectName("Transfer_Max");

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(m_animation, 0, Qt::AlignVCenter);
    head->addLayout(texts, 1);

    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(0);
    amounts->addWidget(new QLabel("Data transferred: ", this));
    amounts->addWidget(m_transferData);
    amounts->addWidget(new QLabel(" / ", this));
    amounts->addWidget(m_transferMax);
    amounts->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addWidget(m_progress);
    layout->addLayout(amounts);
    // The width is fixed at 440, and the height is what the finished layout asks for.
    setFixedSize(440, sizeHint().height());
}

void TransferWindow::ShowTransfer(const QString& title, const QString& subtitle, qint64 totalBytes)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_progress->setValue(0);
    m_transferData->setText("0B");
    m_transferMax->setText(RemoteFiles::FormatByteSize(totalBytes, 2));
    CentreOnParent();
    show();
    CentreOnParent(); // again, now that the frame's size is known
    raise();
    // Painted before the transfer takes the connection; user input waits for the transfer's end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TransferWindow::UpdateTransfer(qint64 doneBytes, qint64 totalBytes)
{
    // The percentage is rounded to the nearest whole number: 1 of 3 bytes gives 33 and 2 of 3
    // gives 67. A total of zero or less shows 100 instead of dividing by zero, and qBound holds a
    // done count past the total at 100.
    const int percent = totalBytes > 0 ? int(std::lround(double(doneBytes) / double(totalBytes) * 100.0)) : 100;
    m_progress->setValue(qBound(0, percent, 100));
    m_transferData->setText(RemoteFiles::FormatByteSize(doneBytes, 2));
    m_transferMax->setText(RemoteFiles::FormatByteSize(totalBytes, 2));
}

void TransferWindow::HideTransfer()
{
    hide();
}

void TransferWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open while the transfer runs.
    event->ignore();
}

void TransferWindow::CentreOnParent()
{
    // The window is centred on the owner's top-level window when that is visible, and otherwise on
    // the primary screen's free area; with neither, it stays where it is. The frame's half size is
    // subtracted so that the whole frame is centred: an area centred at (960, 540) and a 440x200
    // frame give (741, 441).
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - (frameGeometry().center() - frameGeometry().topLeft()));
}
