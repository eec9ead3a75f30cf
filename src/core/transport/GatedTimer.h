#pragma once

#include <QMetaObject>

#include <functional>

class ICommandRunner;
class QTimer;

// Timer-driven remote work (the console and online-players refresh, the chat and player-list
// polls): every tick of the timer asks the runner's gate first and skips the turn while it is shut
// (see RemoteWorkGate); the next tick comes soon enough. The work should queue its command with
// ICommandRunner::Submit and apply the answer when it comes, so that the user's input is never held:
//
//     GatedTimer::Connect(chatTimer, runner, [this] {
//         runner.Submit(ChatCommand(), [this](const TCommandResult& answer) { ShowChat(answer); });
//     });
class GatedTimer
{
public:
    // A tick that raised the forced log-off ends quietly; any other failure stops the timer when
    // stopOnFailure is set (until whoever owns it starts it again).
    static QMetaObject::Connection Connect(QTimer* timer, ICommandRunner& runner, std::function<void()> work,
                                           bool stopOnFailure = false);
};
