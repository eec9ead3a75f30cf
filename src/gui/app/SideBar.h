#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class SideBarButton;

// The left side of the main window: a column of image buttons, the welcome line and the server
// list panel. The panel shows only while the side bar is at least 176 pixels wide.
class SideBar : public QWidget
{
    Q_OBJECT

public:
    // The buttons' tags.
    enum Tag
    {
        TagSettings = 0,
        TagAbout = 1,
        TagLogOff = 2,
        TagUsers = 3,
        TagChat = 4,
        TagCreateServer = 5
    };

    static constexpr int MinWidth = 100;
    static constexpr int MaxWidth = 600;
    static constexpr int ServerListMinWidth = 176;

    explicit SideBar(QWidget* parent = nullptr);

    void SetWelcome(const QString& text);
    QString Welcome() const;

    SideBarButton* Button(int tag) const;
    // The panel that holds the server list; its layout is empty for the server list to fill.
    QWidget* ServerListPanel() const { return m_serverPanel; }
    QVBoxLayout* ServerListLayout() const { return m_serverLayout; }
    // The new-chat-message marker on the chat button (hidden until the chat shows it).
    QLabel* NewMessageMarker() const { return m_newMessage; }

signals:
    // A button was pressed; its tag says which.
    void buttonClicked(int tag);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SidebarResize();

    QList<SideBarButton*> m_buttons;
    QWidget* m_serverPanel = nullptr;
    QVBoxLayout* m_serverLayout = nullptr;
    QLabel* m_welcome = nullptr;
    QLabel* m_newMessage = nullptr;
};
