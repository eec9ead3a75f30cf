/*
 * Builds a fixed-size wait dialog with a busy bar and an elapsed-time label that a half-second
 * timer refreshes while the window is shown. showEvent resets the label and starts the timer, and
 * hideEvent and closeEvent stop it. Close requests from the system and Escape are refused, so only
 * program code ends it.
 */
#include "gui/toolkit/WaitWindow.h"

#include "core/platform/TimeSpanText.h"
#include "gui/toolkit/Theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// CustomizeWindowHint with only WindowTitleHint gives a title bar without a close button or other
// buttons.
WaitWindow::WaitWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitWindow"));
    setWindowTitle(QStringLiteral("Contacting Minecraft Server Host"));
    setFixedSize(400, 170);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(6);

    auto* label1 = new QLabel(QStringLiteral("Sending server request..."), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    label1->setFont(bold);
    layout->addWidget(label1);

    auto* label2 = new QLabel(QStringLiteral("Please wait while we contact the server"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    layout->addWidget(label2);

    layout->addSpacing(8);
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("WaitProgress"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(6);
    // Lowers the application-wide 20 px minimum height so the fixed 6 px height holds.
    busy->setStyleSheet(QStringLiteral("QProgressBar { min-height: 4px; border-radius: 3px; }"));
    layout->addWidget(busy);
    layout->addSpacing(4);

    auto* row = new QHBoxLayout;
    auto* label3 = new QLabel(QStringLiteral("Time Ellapsed"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    row->addWidget(label3);
    row->addStretch();
    m_elapsed = new QLabel(QStringLiteral("0s"), this);
    m_elapsed->setObjectName(QStringLiteral("Label4"));
    row->addWidget(m_elapsed);
    layout->addLayout(row);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Ticks of 500 ms keep the shown seconds at most half a second behind.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &WaitWindow::Timer1Timer);
}

QString WaitWindow::ElapsedText() const
{
    return m_elapsed->text();
}

void WaitWindow::CentreOn(const QWidget* window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    // Example: a frame at (100, 100) sized 800x600 has centre (499, 399), so this 400x170 window
    // moves to (299, 314).
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

void WaitWindow::Timer1Timer()
{
    // TimeSpanText formats the span from m_requestStartTime to now.
    m_elapsed->setText(TimeSpanText(m_requestStartTime, QDateTime::currentDateTime()));
}

void WaitWindow::reject()
{
    // Escape does not close it: the command goes on whatever the window does.
}

void WaitWindow::showEvent(QShowEvent* event)
{
    // Reset on each show so a reopened window does not start from the last count.
    m_elapsed->setText(QStringLiteral("0s"));
    m_timer.start();
    QDialog::showEvent(event);
}

void WaitWindow::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QDialog::hideEvent(event);
}

void WaitWindow::closeEvent(QCloseEvent* event)
{
    // Only the controller hides it; a close request from the system is refused.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // Stopped here as well as in hideEvent, for a close the program makes itself.
    m_timer.stop();
    QDialog::closeEvent(event);
}
