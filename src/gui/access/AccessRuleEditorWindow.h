#pragma once

#include "core/access/TAccess.h"
#include "core/servers/TServer.h"

#include <QDialog>
#include <QList>
#include <QVector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The modal editor of one access: the five global rights, the default rule ("Server Defaults") and
// the per-server rules. A caller fills AccessItem, calls LoadFromAccess, shows the window and, when
// it closed with "Done!", takes AccessItem.
class AccessRuleEditorWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* Header = "Access rule editor";
    static constexpr const char* DefaultsRow = "Server Defaults";

    // servers: the registry's entries, for the rule rows' icons and the unknown-ID question.
    explicit AccessRuleEditorWindow(const QVector<TServer>& servers, QWidget* parent = nullptr);

    TAccess& AccessItem() { return m_accessItem; }
    const TAccess& AccessItem() const { return m_accessItem; }
    // After AccessItem was filled: the rows from its rules, and the "Server Defaults" rule shown.
    void LoadFromAccess();

    // The shown rule: 0 is the default rule, n the n-th per-server rule.
    int ServerIndex() const { return m_serverIndex; }
    TServerAccess& CurrentServer();

    QListWidget* RuleList() const { return m_rules; }
    QCheckBox* MainPermBox(TMainPerms perm) const { return m_mainPerms.value(int(perm)); }
    QCheckBox* ViewServerBox() const { return m_viewServer; }
    QCheckBox* PageBox(TServPageAccess page) const { return m_pages.value(int(page)); }
    QCheckBox* ActionBox(TServAccess action) const { return m_actions.value(int(action)); }

private:
    void ShowRule(int position);
    void RefreshRows();
    // Every box into the access, after any click of the user on one.
    void StoreBoxes();
    void OnViewServerClicked(bool checked);
    void AddServer();
    void DeleteServer();
    void LoadFrom();
    QPixmap RuleIcon(const QString& serverId) const;

    QVector<TServer> m_servers;
    TAccess m_accessItem;
    int m_serverIndex = 0;

    QListWidget* m_rules = nullptr;
    QLabel* m_serverId = nullptr;
    QCheckBox* m_viewServer = nullptr;
    QList<QCheckBox*> m_mainPerms;
    QList<QCheckBox*> m_pages;
    QList<QCheckBox*> m_actions;
};
