#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// A TCP relay on 127.0.0.1 that hands every byte on after a chosen delay, in both directions, so
// that a benchmark on this machine sees the round trip of a far host. Bandwidth is not limited; what
// is in flight on the "link" is held in memory (up to a cap per direction, then reading pauses).
// It counts the bytes it hands on each way, so a benchmark can tell what an action costs on the wire.
class DelayRelay
{
public:
    DelayRelay(const QString& targetHost, quint16 targetPort);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    // Listens on a free port of 127.0.0.1; false with the reason in error when it cannot.
    bool Start(QString* error = nullptr);
    void Stop();
    quint16 Port() const { return m_port; }

    // The added round trip in milliseconds (half of it each way); applies to data read from now on.
    void SetRoundTrip(int milliseconds) { m_oneWayMicros = qint64(milliseconds) * 500; }
    int RoundTrip() const { return int(m_oneWayMicros / 500); }

    // Bytes handed on towards the target (up) and back towards the client (down) since the last reset.
    qint64 BytesUp() const { return m_up; }
    qint64 BytesDown() const { return m_down; }
    void ResetCounters()
    {
        m_up = 0;
        m_down = 0;
    }

    // Parses "0,20,50" into round trips; an empty text gives the default list.
    static QList<int> ParseRoundTrips(const QString& text, const QList<int>& fallback = {0, 20, 50});

private:
    struct Loop;
    void Run();

    QString m_targetHost;
    quint16 m_targetPort;
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<qint64> m_oneWayMicros{0};
    std::atomic<qint64> m_up{0};
    std::atomic<qint64> m_down{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
