/*
 * Builds the chat page: the "chatting as" row, the message list with rows of varying height drawn
 * by ChatMessageDelegate, and the entry row with the message box and "Send!". The page sends
 * nothing itself. Clicks and Enter become sendRequested, and PageShown becomes shown, for a
 * controller to act on. AppendMessages adds rows to the model and keeps the newest one selected
 * and in view.
 */
#include "gui/chat/ChatPage.h"

#include "gui/chat/ChatMessageDelegate.h"
#include "gui/chat/ChatMessageModel.h"
#include "gui/toolkit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

ChatPage::ChatPage(QWidget* parent) : Page(QStringLiteral("OKVA User Chat"), parent)
{
    setObjectName(QStringLiteral("Page_Chat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);

    auto* who = new QHBoxLayout;
    who->setSpacing(6);
    auto* label = new QLabel(QString::fromLatin1(ChattingAs), this);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    who->addWidget(label);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("ChattingAsName"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    who->addWidget(m_name, 1);
    layout->addLayout(who);

    m_model = new ChatMessageModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("MessageList"));
    m_list->setModel(m_model);
    // Parented to the list, so the delegate is deleted with it.
    m_list->setItemDelegate(new ChatMessageDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows differ in height, so scrolling goes by pixel rather than by row.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust lays the rows out again on resize, and with non-uniform sizes each row's sizeHint is
    // asked again, so the wrapping follows the new width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    layout->addWidget(m_list, 1);

    auto* entry = new QHBoxLayout;
    entry->setSpacing(8);
    m_message = new QLineEdit(this);
    m_message->setObjectName(QStringLiteral("MessageBox"));
    m_message->setPlaceholderText(QString::fromLatin1(MessageHint));
    entry->addWidget(m_message, 1);
    m_send = new QPushButton(QString::fromLatin1(SendText), this);
    m_send->setObjectName(QStringLiteral("SendButton"));
    // Never a default button, so Enter reaches it only through the returnPressed handler below,
    // which checks the cooldown.
    m_send->setDefault(false);
    m_send->setAutoDefault(false);
    entry->addWidget(m_send);
    layout->addLayout(entry);

    connect(m_send, &QPushButton::clicked, this, &ChatPage::sendRequested);
    // Enter acts only while "Send!" may be pressed; the key goes no further either way.
    connect(m_message, &QLineEdit::returnPressed, this, [this] {
        if (m_send->isEnabled())
            emit sendRequested();
    });
}

void ChatPage::PageShown()
{
    emit shown();
}

void ChatPage::SetChattingAs(const QString& name, const QColor& color)
{
    m_name->setText(name);
    // The colour is set through the style sheet, as its "#rrggbb" name.
    m_name->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

QString ChatPage::ChattingAsName() const
{
    return m_name->text();
}

void ChatPage::AppendMessages(const QList<TUserMessage>& messages)
{
    if (messages.isEmpty())
        return;
    m_model->Append(messages);
    // Safe to take rowCount() - 1 here: the empty case returned above, so the model has at least
    // one row.
    const QModelIndex last = m_model->index(m_model->rowCount() - 1);
    m_list->setCurrentIndex(last);
    m_list->scrollTo(last, QAbstractItemView::PositionAtBottom);
}
