#pragma once

#include <QString>

// What a long transfer tells the user (the GUI's transfer window implements it). While it is
// visible the command runner's wait window stays away.
class ITransferProgress
{
public:
    virtual ~ITransferProgress() = default;
    virtual void ShowTransfer(const QString& title, const QString& subtitle, qint64 totalBytes) = 0;
    virtual void UpdateTransfer(qint64 doneBytes, qint64 totalBytes) = 0;
    virtual void HideTransfer() = 0;
    virtual bool TransferVisible() const = 0;
};
