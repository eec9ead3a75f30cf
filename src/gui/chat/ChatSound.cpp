#include "gui/chat/ChatSound.h"

#include <QSoundEffect>
#include <QUrl>

ChatSound::ChatSound(QObject* parent) : QObject(parent) {}

void ChatSound::Play()
{
    ++m_plays;
    // Made on first use: a run that never plays it never opens the audio output.
    if (!m_effect) {
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl(QString::fromLatin1(Source)));
    }
    m_effect->play();
}
