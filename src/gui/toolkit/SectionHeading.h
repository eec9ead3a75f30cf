#pragma once

#include <QLabel>

// The bold, slightly larger label that opens a group of settings or a dialog's form.
class SectionHeading : public QLabel
{
    Q_OBJECT

public:
    explicit SectionHeading(const QString& text, QWidget* parent = nullptr);
};
