#include "BuildConfig.h"
#include "core/update/TAppVersion.h"
#include "core/update/UpdateClient.h"
#include "InstallerProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using InstallerProcess::TRun;

namespace {

const QStringList IconSizes{"16", "22", "24", "32", "48", "64", "128", "256"};

QString ownVersionLine()
{
    return QStringLiteral("Velmora ") + TAppVersion::ProgramVersion().VersionToText(3);
}

// The installer's own leftovers: the folders it unpacks into before moving the files into place.
QStringList stagingLeftovers(const QString& prefix)
{
    return QDir(prefix).entryList({QStringLiteral(".velmora-install.*")}, QDir::AllEntries | QDir::Hidden);
}

bool setMode(const QString& path, QFileDevice::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

const QFileDevice::Permissions Open = QFileDevice::Permissions(0x7777);
const QFileDevice::Permissions ReadOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

} // namespace

// velmora-download.run, the installer the self-update downloads and starts with "-ad": where it
// installs, what it lays out, that it starts the installed program, and that a failure leaves the
// installed copy alone.
class InstallerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_installer; // a copy any user may run

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The installer as an ordinary user would run it, with HOME in the test's folder. Run as root, it
    // runs as nobody: root's default prefix is the system's /usr/local, which a test must not touch.
    TRun runAsUser(const QStringList& arguments, const QString& installPrefix = QString(), bool packaged = false)
    {
        QProcessEnvironment environment = InstallerProcess::Headless();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        // A stand-in dpkg that says every file is the package's.
        if (packaged)
            environment.insert(QStringLiteral("PATH"),
                               path(QStringLiteral("dpkg-bin")) + ':' + environment.value(QStringLiteral("PATH")));
        environment.remove(QStringLiteral("VELMORA_INSTALL_PREFIX"));
        if (!installPrefix.isEmpty())
            environment.insert(QStringLiteral("VELMORA_INSTALL_PREFIX"), installPrefix);
        if (geteuid() != 0)
            return InstallerProcess::Run(m_installer, arguments, environment);
        return InstallerProcess::Run(
            QStringLiteral("setpriv"),
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", m_installer} + arguments, environment);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(setMode(m_dir.path(), Open));
        m_installer = path(QStringLiteral("velmora-download.run"));
        QVERIFY(QFile::copy(InstallerProcess::Installer(), m_installer));
        QVERIFY(setMode(m_installer, ReadOnly));
    }

    void init()
    {
        // Each case starts from an empty home and no prefixes.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            setMode(path(name), Open);
            QVERIFY(QDir(path(name)).removeRecursively());
        }
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        QVERIFY(setMode(path(QStringLiteral("home")), Open));
    }

    // As the self-update starts it: installs the tree under the prefix and starts the installed
    // program, here with --version so that it ends by itself.
    void installsAndStartsTheProgram()
    {
        const QString prefix = path(QStringLiteral("prefix"));
        const TRun run = InstallerProcess::Run(m_installer, {"-ad", "--prefix", prefix, "--", "--version"});
        QVERIFY2(run.Finished && run.ExitCode == 0, run.Err.constData());
        QCOMPARE(run.LastLine(), ownVersionLine());
        QCOMPARE(InstallerProcess::InstalledVersion(prefix), ownVersionLine());

        QDir root(prefix);
        QVERIFY(QFileInfo(root.filePath("bin/velmora")).isExecutable());
        QVERIFY(QFileInfo::exists(root.filePath("share/doc/velmora/README.md")));
        for (const QString& size : IconSizes)
            QVERIFY2(QFileInfo::exists(
                         root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/velmora.png").arg(size))),
                     qPrintable(size));
        // The menu entry starts this copy by its path.
        QFile entry(root.filePath("share/applications/velmora.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY2(text.contains(QStringLiteral("\nExec=") + root.filePath("bin/velmora") + '\n'), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nIcon=velmora\n")));
        QCOMPARE(stagingLeftovers(prefix), QStringList());

        // Without -ad it installs and starts nothing.
        const TRun again = InstallerProcess::Run(m_installer, {"--prefix", prefix});
        QVERIFY2(again.Finished && again.ExitCode == 0, again.Err.constData());
        QVERIFY(!again.Out.contains(ownVersionLine().toUtf8() + '\n'));
    }

    // Where it installs: --prefix, else the prefix the running program hands over, else ~/.local; a
    // handed-over prefix this user cannot write to, or whose program the package manager installed,
    // gives way to ~/.local.
    void choosesThePrefix_data()
    {
        QTest::addColumn<QString>("option");      // --prefix, relative to the test folder
        QTest::addColumn<QString>("handedOver");  // VELMORA_INSTALL_PREFIX
        QTest::addColumn<bool>("handedWritable"); // the handed-over prefix may be written to
        QTest::addColumn<bool>("packaged");       // dpkg says its program is the package's
        QTest::addColumn<QString>("installedUnder");
        QTest::addColumn<bool>("succeeds");

        const QString none;
        const QString running = QStringLiteral("running");
        const QString local = QStringLiteral("home/.local");
        QTest::newRow("the running program's prefix") << none << running << true << false << running << true;
        QTest::newRow("the running program's prefix is read-only: ~/.local")
            << none << running << false << false << local << true;
        QTest::newRow("the running program is the Debian package's: ~/.local")
            << none << running << true << true << local << true;
        QTest::newRow("no prefix at all: ~/.local") << none << none << true << false << local << true;
        QTest::newRow("--prefix wins") << QStringLiteral("chosen") << running << true << false
                                       << QStringLiteral("chosen") << true;
        QTest::newRow("a read-only --prefix fails, nothing installed")
            << running << running << false << false << none << false;
    }

    void choosesThePrefix()
    {
        QFETCH(QString, option);
        QFETCH(QString, handedOver);
        QFETCH(bool, handedWritable);
        QFETCH(bool, packaged);
        QFETCH(QString, installedUnder);
        QFETCH(bool, succeeds);

        if (!handedOver.isEmpty()) {
            QVERIFY(QDir().mkpath(path(handedOver)));
            QVERIFY(setMode(path(handedOver), handedWritable ? Open : ReadOnly));
        }
        QStringList arguments;
        if (!option.isEmpty())
            arguments << "--prefix" << path(option);
        if (packaged) {
            QVERIFY(QDir().mkpath(path(QStringLiteral("dpkg-bin"))));
            QVERIFY(setMode(path(QStringLiteral("dpkg-bin")), Open));
            QFile dpkg(path(QStringLiteral("dpkg-bin/dpkg")));
            QVERIFY(dpkg.open(QIODevice::WriteOnly));
            dpkg.write("#!/bin/sh\necho \"velmora: $2\"\n");
            dpkg.close();
            QVERIFY(setMode(dpkg.fileName(), ReadOnly));
        }
        const TRun run = runAsUser(arguments, handedOver.isEmpty() ? QString() : path(handedOver), packaged);
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode == 0, succeeds);

        QStringList installed;
        QDirIterator programs(m_dir.path(), {QStringLiteral("velmora")}, QDir::Files | QDir::Hidden,
                              QDirIterator::Subdirectories);
        while (programs.hasNext())
            installed << QDir(m_dir.path()).relativeFilePath(programs.next());
        if (succeeds) {
            QCOMPARE(installed, QStringList{installedUnder + QStringLiteral("/bin/velmora")});
            QCOMPARE(InstallerProcess::InstalledVersion(path(installedUnder)), ownVersionLine());
        } else {
            QCOMPARE(installed, QStringList());
            QVERIFY(run.Err.contains("cannot write to"));
        }
    }

    // The old program may still be running while the new one is installed over it: the files move
    // into place by rename, so writing over a busy program file ("Text file busy") never happens.
    void replacesARunningProgram()
    {
        const QString prefix = path(QStringLiteral("prefix"));
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), prefix + QStringLiteral("/bin/velmora")));
        QProcess running;
        running.start(prefix + QStringLiteral("/bin/velmora"), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());

        const TRun run = InstallerProcess::Run(m_installer, {"--prefix", prefix});
        running.kill();
        running.waitForFinished();
        QVERIFY2(run.Finished && run.ExitCode == 0, run.Err.constData());
        QCOMPARE(InstallerProcess::InstalledVersion(prefix), ownVersionLine());
    }

    // A cut-off or damaged download installs nothing: the copy in place still runs as before.
    void damagedInstallerLeavesTheInstalledCopy()
    {
        const QString prefix = path(QStringLiteral("prefix"));
        const TRun first = InstallerProcess::Run(m_installer, {"--prefix", prefix});
        QVERIFY2(first.Finished && first.ExitCode == 0, first.Err.constData());

        QString error;
        const QString next = path(QStringLiteral("next.run"));
        QVERIFY2(InstallerProcess::MakeNextInstaller(next, &error), qPrintable(error));
        QFile file(next);
        QVERIFY(file.resize(file.size() * 2 / 3));

        const TRun run =
            InstallerProcess::Run(QStringLiteral("sh"), {next, "-ad", "--prefix", prefix, "--", "--version"});
        QVERIFY(run.Finished);
        QVERIFY(run.ExitCode != 0);
        QVERIFY2(run.Err.contains("damaged"), run.Err.constData());
        QCOMPARE(InstallerProcess::InstalledVersion(prefix), ownVersionLine());
        QCOMPARE(stagingLeftovers(prefix), QStringList());
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("program arguments without -ad") << QStringList{"--", "--version"};
        QTest::newRow("--prefix without a folder") << QStringList{"--prefix"};
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        const TRun run = runAsUser(arguments);
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, 2);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("home/.local"))));
    }

    // The running program hands its own installation to the installer, which the update replaces.
    void startInstallerHandsOverThePrefix()
    {
        // The tests run from the build folder, not from an installation.
        QCOMPARE(UpdateClient::InstallPrefix(), QString());

        const QString script = path(QStringLiteral("stand-in.run"));
        const QString record = path(QStringLiteral("record"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$* prefix=${VELMORA_INSTALL_PREFIX-unset}\" >" + record.toLocal8Bit() +
                   ".tmp\nmv " + record.toLocal8Bit() + ".tmp " + record.toLocal8Bit() + "\n");
        file.close();

        QVERIFY(UpdateClient::StartInstaller(script, {QStringLiteral("-ad")}, QStringLiteral("/opt/velmora")));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
        QFile result(record);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("-ad prefix=/opt/velmora\n"));
    }
};

QTEST_GUILESS_MAIN(InstallerTest)
#include "InstallerTest.moc"
