#pragma once

#include "core/remotefs/ITransferProgress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class TransferAnimation;

// "Working. Please wait": the progress of a long upload or download. A dialog without system
// buttons, centred on its parent; the transfer cannot be closed away while it runs.
class TransferWindow : public QDialog, public ITransferProgress
{
    Q_OBJECT

public:
    explicit TransferWindow(QWidget* parent = nullptr);

    void ShowTransfer(const QString& title, const QString& subtitle, qint64 totalBytes) override;
    void UpdateTransfer(qint64 doneBytes, qint64 totalBytes) override;
    void HideTransfer() override;
    bool TransferVisible() const override { return isVisible(); }

protected:
    // Escape and the window manager's close only hide a dialog; the transfer would go on unseen.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void CentreOnParent();

    QLabel* m_title;
    QLabel* m_subtitle;
    TransferAnimation* m_animation;
    QProgressBar* m_progress;
    QLabel* m_transferData;
    QLabel* m_transferMax;
};
