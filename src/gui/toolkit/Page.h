#pragma once

#include <QWidget>

// One page of the main window's page area. The navigation bar shows its title; PageShown runs each
// time ShowPage brings it up.
class Page : public QWidget
{
    Q_OBJECT

public:
    explicit Page(const QString& title, QWidget* parent = nullptr) : QWidget(parent), m_title(title) {}

    QString Title() const { return m_title; }
    virtual void PageShown() {}

private:
    QString m_title;
};
