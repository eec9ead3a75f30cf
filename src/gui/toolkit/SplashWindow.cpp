/*
 * Builds the fixed-size start-up window and draws its rounded gradient background itself, since
 * the window is frameless and translucent. SetStatus turns the progress bar, which starts as a
 * busy bar, into a full bar whose text is the status, and Status reads that text back. Mouse press
 * and move together let the window be dragged. A close from the window system ends the process at
 * once.
 */
#include "gui/toolkit/SplashWindow.h"

#include "core/update/TAppVersion.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(Icons::AppIcon());
    // Leaves the corners outside paintEvent's rounded rectangle transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(520, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 32, 36, 28);
    layout->setSpacing(4);

    auto* logo = new QLabel(this);
    logo->setPixmap(Icons::AppIcon().pixmap(56, 56));
    layout->addWidget(logo);
    layout->addSpacing(8);

    auto* name = new QLabel(QStringLiteral("Velmora"), this);
    name->setObjectName(QStringLiteral("SplashTitle"));
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.4);
    nameFont.setBold(true);
    name->setFont(nameFont);
    layout->addWidget(name);

    auto* engine = new QLabel(QStringLiteral("Engine Version R24"), this);
    engine->setObjectName(QStringLiteral("SplashEngine"));
    engine->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    layout->addWidget(engine);

    auto* version = new QLabel(QStringLiteral("Version ") + TAppVersion::ProgramVersion().VersionToText(3), this);
    version->setObjectName(QStringLiteral("SplashVersion"));
    version->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    layout->addWidget(version);

    layout->addStretch();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SplashProgress"));
    // A busy bar: the steps of start-up have no known length.
    m_progress->setRange(0, 0);
    // With the empty format, nothing shows on the bar until SetStatus sets text.
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString());
    // A deeper shade of the accent keeps the white status text readable on the full bar.
    m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #1d6a96; }"));
    layout->addWidget(m_progress);
}

void SplashWindow::SetStatus(const QString& text)
{
    // A busy bar draws no text in Fusion; a full bar with the text keeps the status readable.
    m_progress->setRange(0, 1);
    // A range of 0 to 1 at value 1 fills the bar; once this is set, the bar no longer animates as
    // busy.
    m_progress->setValue(1);
    // For the text "Loading settings" the bar reads "Loading settings...", and Status returns that
    // whole string.
    m_progress->setFormat(text + QStringLiteral("..."));
}

QString SplashWindow::Status() const
{
    return m_progress->format();
}

void SplashWindow::CentreOnScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Example: an available area of 1920x1040 at the origin has centre (959, 519), and the 520x300
    // rect has centre (259, 149), so the window moves to (700, 370).
    move(area.center() - rect().center());
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, QColor(0x26, 0x2B, 0x33));
    gradient.setColorAt(1, QColor(0x16, 0x16, 0x18));
    p.setPen(QPen(Theme::Border(), 1));
    p.setBrush(gradient);
    // Inset by half a pixel so the one-pixel border falls wholly inside the widget; the corner
    // radius is 10.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // An accent line along the top edge.
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::Accent());
    // The x of 36 lines the accent up with the layout's left margin.
    p.drawRoundedRect(QRectF(36, 0, 80, 3), 1.5, 1.5);
}

void SplashWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void SplashWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void SplashWindow::closeEvent(QCloseEvent* event)
{
    // The user closed the splash during start-up: the program ends here, whatever step runs.
    if (event->spontaneous() && isVisible())
        std::_Exit(0);
    // Closes made by the program, or arriving while the window is hidden, reach the base handler;
    // the std::_Exit above ends the process without running destructors or atexit handlers.
    QWidget::closeEvent(event);
}
