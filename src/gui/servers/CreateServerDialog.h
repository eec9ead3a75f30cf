#pragma once

#include "core/servers/ProvisionCommands.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Create new server": the name, ID and folder of a new server and its software from the library.
// While typing, the ID has its spaces turned into "-" and A to Z made lower case, the folder its
// spaces into "-", the caret staying where it was. "Create" is enabled only while the three texts
// are filled in, none holds a ",", each can be used as it is, and a software is chosen; what
// stands in the way is said below the fields.
class CreateServerDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* Title = "Create new software";

    explicit CreateServerDialog(const QVector<TSoftwareItem>& software, QWidget* parent = nullptr);

    QString ServerName() const;
    QString ServerID() const;
    QString FolderName() const;
    // The chosen item's name.
    QString Software() const;

    QPushButton* CreateButton() const { return m_create; }

private:
    void OnIDChanged();
    void OnFolderChanged();
    void UpdateCreate();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_folder = nullptr;
    QComboBox* m_software = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_create = nullptr;
};
