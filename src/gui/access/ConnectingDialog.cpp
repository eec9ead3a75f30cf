/*
 * Shows a modal box naming the host while a login connects, and turns its Cancel button, Escape or
 * the close button into a call to the LoginCancel it was given. The box only asks for cancellation
 * and changes its text; it never closes itself, so whoever showed it must remove it once the
 * attempt has ended.
 */
#include "gui/access/ConnectingDialog.h"

#include "core/transport/LoginCancel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConnectingDialog::ConnectingDialog(LoginCancel& cancel, const QString& host, QWidget* parent)
    : QDialog(parent), m_cancel(cancel)
{
    setObjectName(QStringLiteral("ConnectingDialog"));
    setWindowTitle(QStringLiteral("Connecting"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_text = new QLabel(QStringLiteral("Connecting to %1...").arg(host), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("ConnectingCancelButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &ConnectingDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void ConnectingDialog::reject()
{
    m_cancel.Cancel();
    m_text->setText(QStringLiteral("Cancelling..."));
    // The box stays until the attempt is over; the login flow then takes it away.
}
