#include "gui/servers/HeadCache.h"
#include "core/servers/PlayerHeadDownloader.h"
#include "gui/toolkit/Icons.h"
#include "UpdateServiceProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Player heads from a head service of our own on 127.0.0.1 over TLS: one download per distinct
// name, the default picture for every kind of failure, and no second try.
class HeadCacheTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    UpdateServiceProcess m_service;
    QString m_heads;
    QString m_log;

    // Points the downloader at the service root, trusts the test CA and gives each download 5 s.
    TPlayerHeadService service() const
    {
        TPlayerHeadService head;
        head.BaseUrl = m_service.url(QString());
        head.CaFile = m_dir.filePath("ca.pem");
        head.TimeoutMs = 5000;
        return head;
    }

    // A missing log means no request has reached the service yet, so the result is an empty list.
    QStringList requests() const
    {
        QFile log(m_log);
        if (!log.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Polls every 20 ms until each name reports Settled, then checks once more after the time is
    // up.
    static bool waitSettled(HeadCache& cache, const QStringList& names, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        auto settled = [&] {
            for (const QString& name : names) {
                if (!cache.Settled(name))
                    return false;
            }
            return true;
        };
        while (!settled() && timer.elapsed() < ms)
            QTest::qWait(20);
        return settled();
    }

    QImage served(const QString& name) const { return QImage(QDir(m_heads).filePath(name + ".png")); }

    static QImage defaultPicture() { return Icons::DefaultServerPicture().toImage(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        if (!UpdateServiceProcess::makeTestCa(m_dir.path(), &error))
            QFAIL(qPrintable(error));
        m_heads = m_dir.filePath("heads");
        m_log = m_dir.filePath("heads.log");
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names << QStringLiteral("Player%1").arg(i);
        names << "Steve"
              << "Alex";
        if (!m_service.start(m_dir.path(), {"--heads", m_heads, "--drawHeads", names.join(','), "--headLog", m_log},
                             &error))
            QFAIL(qPrintable(error));
        // Not image data, so a download of "Broken" succeeds at the network level and fails only
        // when decoded.
        QFile garbage(QDir(m_heads).filePath("Broken.png"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a picture");
    }

    void init() { QFile::remove(m_log); }

    // Two rows of one name: one entry, one download; the head replaces the default picture.
    void oneDownloadPerName()
    {
        HeadCache cache;
        cache.Downloader().SetService(service());
        QSignalSpy changed(&cache, &HeadCache::headChanged);
        // Both calls return before the download ends, and the second one reuses the first entry.
        const QImage first = cache.GetPlayerHead("Steve").toImage();
        const QImage second = cache.GetPlayerHead("Steve").toImage();
        QCOMPARE(first, defaultPicture());
        QCOMPARE(second, defaultPicture());
        QCOMPARE(cache.Count(), 1);
        QVERIFY(waitSettled(cache, {"Steve"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toString(), QString("Steve"));
        // Both are compared as RGB32, so a difference in stored pixel format does not fail the
        // comparison.
        QCOMPARE(cache.GetPlayerHead("Steve").toImage().convertToFormat(QImage::Format_RGB32),
                 served("Steve").convertToFormat(QImage::Format_RGB32));
        QCOMPARE(cache.GetPlayerHead("Steve").size(), QSize(64, 64));
        QCOMPARE(requests(), QStringList{"Steve"});
        // Names are matched exactly.
        cache.GetPlayerHead("steve");
        QCOMPARE(cache.Count(), 2);
    }

    void failuresGiveTheDefaultPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<int>("asked"); // requests the service sees
        // asked is 1 where the request reaches the service and fails there. It is 0 where the
        // service logs nothing: closed port, untrusted certificate or plain http.
        QTest::newRow("no head for the name") << "Nobody"
                                              << "" << true << 1;
        QTest::newRow("not a picture") << "Broken"
                                       << "" << true << 1;
        QTest::newRow("service down") << "Steve"
                                      << "closed" << true << 0;
        QTest::newRow("certificate not trusted") << "Alex"
                                                 << "" << false << 0;
        QTest::newRow("plain http") << "Steve"
                                    << "http" << true << 0;
    }

    void failuresGiveTheDefaultPicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QFETCH(bool, trustCa);
        QFETCH(int, asked);
        TPlayerHeadService head = service();
        if (base == "closed")
            head.BaseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(UpdateServiceProcess::closedPort()));
        else if (base == "none")
            head.BaseUrl = QUrl();
        else if (base == "http")
            head.BaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_service.port()));
        // With no CA file the test CA is not trusted, so the TLS handshake fails.
        if (!trustCa)
            head.CaFile.clear();
        HeadCache cache;
        cache.Downloader().SetService(head);
        cache.GetPlayerHead(name);
        QVERIFY(waitSettled(cache, {name}));
        QCOMPARE(cache.GetPlayerHead(name).toImage(), defaultPicture());
        QCOMPARE(requests().size(), asked);
        // Not tried again during the run.
        QTest::qWait(200);
        cache.GetPlayerHead(name);
        QCOMPARE(requests().size(), asked);
        QCOMPARE(cache.Count(), 1);
    }

    // New names keep coming while earlier downloads store their heads: each entry gets its own.
    void listGrowsWhileDownloadsStore()
    {
        HeadCache cache;
        cache.Downloader().SetService(service());
        QStringList names;
        for (int i = 0; i < 30; ++i) {
            names << QStringLiteral("Player%1").arg(i);
            cache.GetPlayerHead(names.last());
            // Every fifth name waits 5 ms, so answers for earlier names are stored while more
            // names keep being added.
            if (i % 5 == 4)
                QTest::qWait(5); // let some answers in between
        }
        QVERIFY(waitSettled(cache, names));
        QCOMPARE(cache.Count(), 30);
        for (int i = 0; i < cache.Count(); ++i) {
            // Entries keep the order the names were first asked for, so index i matches names[i].
            const TPlayerHead& entry = cache.Entry(i);
            QCOMPARE(entry.Username, names[i]);
            QCOMPARE(entry.Head.toImage().convertToFormat(QImage::Format_RGB32),
                     served(names[i]).convertToFormat(QImage::Format_RGB32));
        }
        // Exactly one request per name.
        QCOMPARE(requests().size(), 30);
    }
};

QTEST_MAIN(HeadCacheTest)
#include "HeadCacheTest.moc"
