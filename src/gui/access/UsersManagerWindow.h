#pragma once

#include "core/access/IUsersManagerUi.h"
#include "core/access/UsersManager.h"
#include "core/servers/TServer.h"

#include <QDialog>
#include <QVector>

class AccountStore;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Access Users Manager": the host's accounts with their online dot and Enabled/Disabled label
// (a click on the label enables or disables the account), and the buttons that add, edit, delete,
// make an access file and show the login key. Every action goes through UsersManager.
class UsersManagerWindow : public QDialog, public IUsersManagerUi
{
    Q_OBJECT

public:
    static constexpr const char* Title = "Access Users Manager";
    static constexpr const char* EnabledLabel = " \u2611\ufe0f Enabled ";
    static constexpr const char* DisabledLabel = " \u274e\ufe0f Disabled ";
    enum Column
    {
        OnlineColumn = 0,
        NameColumn = 1,
        StateColumn = 2
    };

    // access and settings are the signed-in user's and the program's (they live on); servers feed
    // the access-rule editor's icons.
    UsersManagerWindow(AccountStore& store, const TAccess& access, const ConnectionSettings& settings,
                       const QVector<TServer>& servers, QWidget* parent = nullptr);

    UsersManager& Manager() { return m_manager; }
    QTreeWidget* List() const { return m_list; }

    // Loads the online list and the accounts (one command) and shows them.
    void Open();
    // The rows from the store's list: nothing selected, "Edit Access" and "Delete" disabled.
    void ShowAccounts();

    // IUsersManagerUi
    bool AskText(const QString& title, const QString& prompt, QString& value, TTextEntry entry) override;
    Answer Ask(const QString& title, const QString& text, TDialogKind kind, bool withCancel) override;
    bool EditAccess(TAccess& access) override;
    QString SaveAccessFileName(const QString& title) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs an action of the manager, shows the rows it leaves and what it came to.
    void RunAction(const std::function<Result<>()>& action);
    int SelectedRow() const;
    void OnItemClicked(QTreeWidgetItem* item, int column);

    UsersManager m_manager;
    AccountStore& m_store;
    QVector<TServer> m_servers;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
};
