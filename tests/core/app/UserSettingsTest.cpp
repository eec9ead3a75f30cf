/*
 * Checks UserSettings::Save and Load against a real config.ini in a temporary folder. The raw-byte
 * helpers let tests compare the exact file text: key names, order, value forms and how reading
 * tolerates case, blanks, CR LF and bad values. init deletes the file, so every test starts
 * without one.
 */
#include "core/app/UserSettings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // "<missing>" makes a missing or unreadable file fail comparisons with readable output instead
    // of an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// config.ini as a file: key names, value forms, the order of writing and what reading tolerates.
class UserSettingsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("config.ini"); }

private slots:
    void init() { QFile::remove(path()); }

    void writesEveryKeyInOrder()
    {
        UserSettings settings;
        settings.Left = 10;
        settings.Top = 20;
        settings.Width = 800;
        settings.Height = 600;
        settings.State = UserSettings::StateMaximized;
        settings.SidebarWidth = 250;
        settings.KeepLogs = true;
        settings.ChatSounds = false;
        QVERIFY(settings.Save(path()));
        // Keys follow a fixed order (State leads [Positions] even though it was set last), and
        // FriendlyConfig, Chat Color and Auto Update chat are written with their defaults although
        // the test never set them.
        QCOMPARE(readBytes(path()), QByteArray("[Positions]\nState=2\nLeft=10\nTop=20\nWidth=800\nHeight=600\n"
                                               "[Settings]\nSidebarWidth=250\nFriendlyConfig=1\nKeepLogs=1\n"
                                               "Chat Color=16760576\nAuto Update chat=1\nChat sounds=0\n"));
        // Save must leave the file unreadable to group and others.
        QCOMPARE(QFile::permissions(path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void missingFileChangesNothing()
    {
        UserSettings settings;
        settings.Width = 1234;
        // A missing file makes Load return false and leave every field, preset or default,
        // untouched.
        QVERIFY(!settings.Load(path()));
        QCOMPARE(settings.Width, 1234);
        QCOMPARE(settings.ChatColor, UserSettings::DefaultChatColor);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("autoUpdateChat");
        QTest::addColumn<bool>("chatSounds");
        QTest::addColumn<int>("chatColor");

        // reading() presets Width to 500, so 500 in a row means the file had no usable width.
        QTest::newRow("chat sounds off, auto update as stored")
            << QByteArray("[Settings]\nChat sounds=0\nAuto Update chat=1\n") << 500 << true << false
            << UserSettings::DefaultChatColor;
        QTest::newRow("both chat switches off") << QByteArray("[Settings]\nChat sounds=0\nAuto Update chat=0\n") << 500
                                                << false << false << UserSettings::DefaultChatColor;
        // Section and key names match in any case; CR LF endings and blanks around '=' and the
        // value are accepted, so " 900 " reads as 900.
        QTest::newRow("names match in any case, values trimmed")
            << QByteArray("[positions]\r\n width = 900 \r\n[SETTINGS]\r\nchat color=255\r\n") << 900 << true << true
            << 255;
        // Unparseable values keep the current ones: Width stays at the preset 500 and Chat sounds
        // stays at its default true.
        QTest::newRow("a value that is not a number keeps the current one")
            << QByteArray("[Positions]\nWidth=wide\n[Settings]\nChat sounds=maybe\n") << 500 << true << true
            << UserSettings::DefaultChatColor;
        QTest::newRow("any number but 0 is true") << QByteArray("[Settings]\nChat sounds=7\nAuto Update chat=0\n")
                                                  << 500 << false << true << UserSettings::DefaultChatColor;
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QVERIFY(writeBytes(path(), file));
        UserSettings settings;
        settings.Width = 500;
        QVERIFY(settings.Load(path()));
        QTEST(settings.Width, "width");
        QTEST(settings.AutoUpdateChat, "autoUpdateChat");
        QTEST(settings.ChatSounds, "chatSounds");
        QTEST(settings.ChatColor, "chatColor");
    }

    void rewriteKeepsForeignLinesAndUpdatesInPlace()
    {
        QVERIFY(writeBytes(path(), "; written by hand\n[Settings]\nChat sounds=1\nTheme=dark\n\n[Other]\nA=1\n"));
        UserSettings settings;
        settings.Load(path());
        settings.ChatSounds = false;
        QVERIFY(settings.Save(path()));
        const QByteArray text = readBytes(path());
        // The existing Chat sounds line is changed in place, unknown keys like Theme stay, and
        // keys missing from the section are added after its existing lines, starting with
        // SidebarWidth at its default 305.
        QVERIFY(text.startsWith("; written by hand\n[Settings]\nChat sounds=0\nTheme=dark\nSidebarWidth=305\n"));
        QVERIFY(text.contains("\n[Other]\nA=1\n"));
        // Exactly one Chat sounds line shows that updating never adds a duplicate key.
        QCOMPARE(text.count("Chat sounds="), 1);
    }
};

// Built without a GUI application, since only files are involved.
QTEST_GUILESS_MAIN(UserSettingsTest)
#include "UserSettingsTest.moc"
