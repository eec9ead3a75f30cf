#pragma once

#include <QLabel>

// A one-line label that shortens its text with "…" when it has too little room and shows the whole
// text as its tooltip then. text() stays the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Asks for little room and takes what it gets: long values never widen their layout.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};
