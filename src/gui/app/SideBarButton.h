#pragma once

#include <QAbstractButton>

// An image button of the side bar. Its tag says what it does; hovering shows the highlighted
// picture (number tag * 2 + 1), leaving shows tag * 2 again.
class SideBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    SideBarButton(int tag, const QString& hint, QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    int PictureNumber() const { return m_picture; }

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_tag;
    int m_picture;
};
