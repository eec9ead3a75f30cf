#pragma once

#include <QLineEdit>

// The console's command line. Up and Down walk the command history.
class CommandBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit CommandBox(QWidget* parent = nullptr);

signals:
    void historyUp();
    void historyDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
