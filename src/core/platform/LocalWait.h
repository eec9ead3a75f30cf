#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

// The one way the program waits for work on another thread (a command, a login, a web request):
// the waiting thread runs a local event loop that keeps painting and runs timers and queued calls,
// but holds back keyboard and mouse input. While a wait of the user-interface thread is under way,
// timer-driven remote work stays away (see RemoteWorkGate). Once the application was asked to quit,
// no event loop can run any more: the wait then goes on without spinning. A wait may be made on one
// thread and waited for on another.
//
//     LocalWait wait;
//     startWork([&wait] { wait.Finish(); }); // Finish may be called from any thread
//     wait.Wait();
class LocalWait
{
public:
    LocalWait();
    ~LocalWait();
    LocalWait(const LocalWait&) = delete;
    LocalWait& operator=(const LocalWait&) = delete;

    // Ends the wait; safe from any thread, also before Wait begins.
    void Finish();
    bool Finished() const;

    // Run once when the thread is asked to quit during the wait (no event loop runs any more): work
    // that can be cut short (a web request) is cut short here. Without it the wait simply goes on.
    void SetQuitHandler(std::function<void()> onQuit) { m_onQuit = std::move(onQuit); }

    // Waits until Finish. tick, when set, runs on this thread every tickMs meanwhile and once at the end.
    void Wait(const std::function<void()>& tick = {}, int tickMs = 100);

    // Lets keyboard and mouse input through during the wait. Only for a wait whose caller shows a
    // modal window with a way out (a Cancel button), which keeps the input from every other window.
    void SetUserInputAllowed(bool allowed) { m_inputAllowed = allowed; }

    // Runs job on a thread of its own and waits for it as Wait does.
    static void RunOnThread(const std::function<void()>& job, bool userInputAllowed = false);

    // How many waits of the user-interface thread are under way now.
    static int UiDepth();
    // Runs f once no wait of the user-interface thread is under way (at once when none is).
    static void WhenUiIdle(std::function<void()> f);

private:
    void* m_loop = nullptr; // the QEventLoop of a running Wait, on the waiting thread
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::function<void()> m_onQuit;
    bool m_inputAllowed = false;
};
