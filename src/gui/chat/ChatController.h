#pragma once

#include "core/chat/UserChat.h"
#include "core/platform/Result.h"

#include <QObject>
#include <QPointer>

class ChatPage;
class ChatSound;
class ICommandRunner;
class LoginState;
class QLabel;
class QTimer;
class QWidget;
class RemoteFiles;
struct UserSettings;

// Puts the chat and the online list together: the chat page, the MessageUpdater poll (through the
// runner's gate, never holding the user's input), the ButtonCooldown of "Send!", the side bar's
// new-message indicator and the notification sound, and the online list of account logins.
class ChatController : public QObject
{
    Q_OBJECT

public:
    static constexpr int CooldownInterval = 500;

    // window is the main window, whose visibility and activation the poll asks; indicator the side
    // bar's New_Message marker.
    ChatController(ICommandRunner& runner, RemoteFiles& files, const LoginState& login, UserSettings& settings,
                   ChatPage* page, QLabel* indicator, QWidget* window, QObject* parent = nullptr);
    ~ChatController() override;

    // MessageUpdater and ButtonCooldown of the main window's timers.
    void SetTimers(QTimer* messageUpdater, QTimer* buttonCooldown);

    UserChat& Chat() { return m_chat; }
    ChatSound* Sound() const { return m_sound; }

    // A page of the main window was shown: while it is the chat page nothing is announced.
    void PageChanged(bool chatPage);
    // The chat page was opened: who the user chats as, the indicator goes, and a look at the file.
    void PageShown();
    // A tick of MessageUpdater (the gate has let it through): a look at the file when the window is
    // visible and active, the user may chat, and background updates are on or the page shows.
    void MessageUpdaterTick();
    // CheckMessagesUpdate: queues a look at the file; the new messages arrive in Apply. With
    // followUp, a look already on its way (which may have missed a change the user just made) is
    // followed by another one.
    void CheckMessagesUpdate(bool followUp = false);
    // "Send!" or Enter: sends the message box's text, then the button rests for ButtonCooldown.
    void Send();

    // The signed-in account joins or leaves the online list (errors leave it as it is).
    Result<> AddOnline();
    Result<> RemoveOnline();

    // Whether the signed-in user has the chat right.
    bool ChatAllowed() const;

signals:
    // A look at the file came back and was applied (tests wait for it).
    void messagesChecked(bool ok);

private:
    void Apply(const Result<TChatUpdate>& update);

    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    const LoginState& m_login;
    UserSettings& m_settings;
    QPointer<ChatPage> m_page;
    QPointer<QLabel> m_indicator;
    QPointer<QWidget> m_window;
    ChatSound* m_sound = nullptr;
    QTimer* m_messageUpdater = nullptr;
    QTimer* m_buttonCooldown = nullptr;
    UserChat m_chat;
    bool m_onChatPage = false;
    bool m_lookAgain = false;
};
