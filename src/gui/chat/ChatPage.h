#pragma once

#include "core/chat/TUserMessage.h"
#include "gui/toolkit/Page.h"

#include <QList>

class ChatMessageModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// Page 4: the user chat shared by everyone on the host. The messages with their senders in their
// colours, who the user chats as, the message box and "Send!" (or Enter).
class ChatPage : public Page
{
    Q_OBJECT

public:
    static constexpr const char* ChattingAs = "You are chatting as:";
    static constexpr const char* MessageHint = "Type a message here";
    static constexpr const char* SendText = "Send!";

    explicit ChatPage(QWidget* parent = nullptr);

    void PageShown() override;

    // The name next to "You are chatting as:", in the user's chat colour.
    void SetChattingAs(const QString& name, const QColor& color);
    // Adds rows and brings the newest one into view, selected.
    void AppendMessages(const QList<TUserMessage>& messages);

    ChatMessageModel* Model() const { return m_model; }
    QListView* MessageList() const { return m_list; }
    QLineEdit* MessageBox() const { return m_message; }
    QPushButton* SendButton() const { return m_send; }
    QString ChattingAsName() const;

signals:
    // The page was brought up.
    void shown();
    // "Send!" or Enter with the button enabled.
    void sendRequested();

private:
    ChatMessageModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_name = nullptr;
    QLineEdit* m_message = nullptr;
    QPushButton* m_send = nullptr;
};
