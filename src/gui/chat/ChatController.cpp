/*
 * Drives the chat from page signals, timer ticks and the user's sends. CheckMessagesUpdate asks
 * UserChat for a look through the runner, and Apply gets the result: it appends rows and, unless
 * the chat page shows, raises the indicator and the sound. m_onChatPage keeps announcements quiet
 * while the page is up. m_lookAgain queues one more look when a follow-up was asked while a look
 * was already under way. SetTimers must be called for polling and the send cooldown to run.
 */
#include "gui/chat/ChatController.h"

#include "core/access/AccessGuards.h"
#include "core/access/LoginState.h"
#include "core/app/UserSettings.h"
#include "core/chat/OnlineList.h"
#include "core/transport/GatedTimer.h"
#include "core/transport/ICommandRunner.h"
#include "gui/chat/ChatMessageModel.h"
#include "gui/chat/ChatPage.h"
#include "gui/chat/ChatSound.h"
#include "gui/toolkit/ActionGuard.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

ChatController::ChatController(ICommandRunner& runner, RemoteFiles& files, const LoginState& login,
                               UserSettings& settings, ChatPage* page, QLabel* indicator, QWidget* window,
                               QObject* parent)
    : QObject(parent), m_runner(runner), m_files(files), m_login(login), m_settings(settings), m_page(page),
      m_indicator(indicator), m_window(window), m_sound(new ChatSound(this))
{
    if (page) {
        connect(page, &ChatPage::shown, this, ActionGuard::Guarded([this] { PageShown(); }));
        connect(page, &ChatPage::sendRequested, this, ActionGuard::Guarded([this] { Send(); }));
    }
}

ChatController::~ChatController() = default;

void ChatController::SetTimers(QTimer* messageUpdater, QTimer* buttonCooldown)
{
    m_messageUpdater = messageUpdater;
    m_buttonCooldown = buttonCooldown;
    if (m_messageUpdater)
        GatedTimer::Connect(m_messageUpdater, m_runner, [this] { MessageUpdaterTick(); });
    if (m_buttonCooldown) {
        // One 500 ms rest per send; the timeout re-enables "Send!" only while the page still
        // exists.
        m_buttonCooldown->setSingleShot(true);
        m_buttonCooldown->setInterval(CooldownInterval);
        connect(m_buttonCooldown, &QTimer::timeout, this, [this] {
            m_buttonCooldown->stop();
            if (m_page)
                m_page->SendButton()->setEnabled(true);
        });
    }
}

bool ChatController::ChatAllowed() const
{
    // An empty refusal text means the access allows the chat page.
    return AccessGuards::Refusal(AccessGuard::ChatPage, m_login.Access()).isEmpty();
}

void ChatController::PageChanged(bool chatPage)
{
    m_onChatPage = chatPage;
}

void ChatController::PageShown()
{
    m_onChatPage = true;
    if (m_page)
        m_page->SetChattingAs(m_login.SignedInName(), ChatMessageModel::DisplayColor(quint32(m_settings.ChatColor)));
    if (m_indicator)
        m_indicator->hide();
    CheckMessagesUpdate(true);
}

void ChatController::MessageUpdaterTick()
{
    // Background polling runs only when auto-update is on or the user is on the chat page.
    if (!m_settings.AutoUpdateChat && !m_onChatPage)
        return;
    // A hidden, minimised or inactive window skips the tick; the next tick checks again.
    if (!m_window || !m_window->isVisible() || m_window->isMinimized() || !m_window->isActiveWindow())
        return;
    CheckMessagesUpdate();
}

// When UserChat starts no new look, a followUp request sets m_lookAgain, and Apply starts one
// extra look after the current one. Several such requests still give only a single extra look,
// because the flag is a bool.
void ChatController::CheckMessagesUpdate(bool followUp)
{
    // Also without the chat right: the indicator still tells of news, the page stays closed.
    if (!m_chat.CheckMessagesUpdate(m_runner, [this](const Result<TChatUpdate>& update) { Apply(update); }))
        m_lookAgain = m_lookAgain || followUp;
}

void ChatController::Apply(const Result<TChatUpdate>& update)
{
    // A look that failed changes nothing; the next tick looks again.
    if (update) {
        if (m_page)
            m_page->AppendMessages(update.value().Added);
        if (update.value().Notify && !m_onChatPage) {
            if (m_indicator)
                m_indicator->show();
            if (m_settings.ChatSounds)
                m_sound->Play();
        }
    }
    // Emitted for failed looks too, with ok false.
    emit messagesChecked(update.ok());
    // The extra look starts only after this result is in, so it can see a change the finished look
    // missed.
    if (m_lookAgain) {
        m_lookAgain = false;
        CheckMessagesUpdate();
    }
}

void ChatController::Send()
{
    // A disabled button means the cooldown is running, so Enter or a queued click does nothing
    // until it ends.
    if (!m_page || !m_page->SendButton()->isEnabled())
        return;
    const QString text = m_page->MessageBox()->text();
    if (text.isEmpty())
        return;
    const TUserMessage message =
        UserChat::NewMessage(m_login.SignedInName(), quint32(m_settings.ChatColor), text, QDateTime::currentDateTime());
    const Result<> sent = UserChat::SendMessage(m_files, message);
    // The button rests whether or not the send worked. Without a cooldown timer it is enabled
    // again at once.
    m_page->SendButton()->setEnabled(false);
    if (m_buttonCooldown)
        m_buttonCooldown->start();
    else
        m_page->SendButton()->setEnabled(true);
    // The text stays in the box when it could not be sent, for the user to try again.
    if (sent) {
        m_page->MessageBox()->clear();
        // followUp is set so the user's own message shows up even when a look was already under
        // way.
        CheckMessagesUpdate(true);
    }
    ActionGuard::Report(sent);
}

Result<> ChatController::AddOnline()
{
    return OnlineList::AddOnline(m_files, m_login.SignedInName());
}

Result<> ChatController::RemoveOnline()
{
    return OnlineList::RemoveOnline(m_files, m_login.SignedInName());
}
