#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

// The pending drivers; cancelDrivers ends those that never fired (call it between tests).
inline QObject& driverRoot()
{
    static QObject root;
    return root;
}

inline void cancelDrivers()
{
    qDeleteAll(driverRoot().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
}

// Drives windows that a flow opens modally: the action runs from a timer once a visible top-level
// window of that object name is up (timers fire inside modal loops and the command runner's wait).
inline void whenShown(const QString& objectName, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(&driverRoot());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(widget);
                return;
            }
        }
    });
    timer->start();
}

// Runs action once condition holds (polled from a timer).
inline void whenTrue(std::function<bool()> condition, std::function<void()> action)
{
    auto* timer = new QTimer(&driverRoot());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, condition, action] {
        if (condition()) {
            timer->stop();
            timer->deleteLater();
            action();
        }
    });
    timer->start();
}

// Clicks after the current event has been handled, as a user would.
inline void clickLater(QWidget* window, const QString& buttonName)
{
    if (auto* button = window->findChild<QAbstractButton*>(buttonName))
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

inline void setField(QWidget* window, const QString& name, const QString& text)
{
    if (auto* edit = window->findChild<QLineEdit*>(name))
        edit->setText(text);
}
