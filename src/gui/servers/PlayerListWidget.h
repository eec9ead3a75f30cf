#pragma once

#include <QListWidget>
#include <QPair>
#include <QStringList>

class HeadCache;
class PlayerRowDelegate;

// A list of players whose rows carry buttons at their right end ("Delete", or "Ban" and "Kick").
// The buttons are painted, not widgets: a release of the mouse button over the list says where it
// was, and the pointer shows a hand over them.
class PlayerListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit PlayerListWidget(const QStringList& buttons, QWidget* parent = nullptr);

    void SetHeads(HeadCache* heads);
    // Rows of a name and its second field (a null string for none).
    void SetRows(const QList<QPair<QString, QString>>& rows);

    // The button under a point of the viewport, -1 for none. Only the horizontal position counts;
    // a single button reaches from its left edge to the right end of the row.
    int ButtonAt(const QPoint& pos) const;
    // A row's button in viewport coordinates.
    QRect ButtonRect(int row, int button) const;

signals:
    // The left mouse button was released over the list: the row under it (-1 below the rows), the
    // button (-1 for none) and the keys held at that moment.
    void rowReleased(int row, int button, Qt::KeyboardModifiers modifiers);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlayerRowDelegate* m_delegate = nullptr;
};
