#pragma once

#include "core/access/TAccount.h"
#include "gui/toolkit/Page.h"

#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// Page 3: the host's accounts as last loaded, with a mark for the disabled ones and for those
// online, and the button that opens the users manager.
class UsersPage : public Page
{
    Q_OBJECT

public:
    explicit UsersPage(QWidget* parent = nullptr);

    void PageShown() override { emit shown(); }

    // One row per account: its name, the "disabled" picture when it is not enabled, the "online"
    // picture when it is online and enabled.
    void ShowAccounts(const QList<TAccount>& accounts, const QStringList& online);

    QListWidget* List() const { return m_list; }
    QPushButton* OpenManagerButton() const { return m_openManager; }

    static QPixmap DisabledPicture(int size);
    static QPixmap OnlinePicture(int size);

signals:
    void shown();
    void openManagerRequested();

private:
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_openManager = nullptr;
};
