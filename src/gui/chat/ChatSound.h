#pragma once

#include <QObject>

class QSoundEffect;

// The chat's notification sound: a short wave sound from the program's resources ("notification"),
// played from memory without waiting for it.
class ChatSound : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* Source = "qrc:/sounds/notification.wav";

    explicit ChatSound(QObject* parent = nullptr);

    void Play();
    // How often Play was called (tests).
    int PlayCount() const { return m_plays; }

private:
    QSoundEffect* m_effect = nullptr;
    int m_plays = 0;
};
