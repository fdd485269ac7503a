/*
 * Tests the XDG autostart login item on a real temporary folder. The Autostart fixture creates an
 * executable script under a path with a space in it and points an XdgAutostartLoginItem at an
 * autostart folder that does not exist yet. Tests either write entry text directly and read
 * status(), or call registerApp/unregisterApp and compare the file with
 * DesktopEntry::autostartForExecutable for the same program. LaunchAtLogin is exercised on top of
 * the item, and DesktopEntry's Exec parsing must return any program path it quoted.
 */
#include "fakes/TraceRecorder.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "shell/LaunchAtLogin.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvella;

// Registers LoginItemStatus with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(orvella::LoginItemStatus)

namespace {

// An autostart folder and a program to start, both thrown away afterwards.
struct Autostart
{
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/autostart");
    QString program = dir.path() + QStringLiteral("/My Apps/orvella");
    // Members are initialized in declaration order, so dir must come first, then folder and
    // program built from its path, then the item that uses both.
    XdgAutostartLoginItem item{folder, program};

    // Makes the program a real script, readable, writable and executable by the owner, so entries
    // naming it count as found.
    Autostart()
    {
        QDir().mkpath(QFileInfo(program).absolutePath());
        QFile file(program);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Creates the folder on demand and replaces any existing entry with the given text.
    void write(const QString &text) const
    {
        QDir().mkpath(folder);
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QByteArray read() const
    {
        QFile file(item.entryPath());
        // A missing or unreadable entry reads as an empty byte array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The exact text the item is expected to write for this fixture's program.
    QString ours() const { return DesktopEntry::autostartForExecutable(program); }
};

} // namespace

// The login item as an XDG autostart entry on a real (temporary) folder.
class XdgAutostartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusReadsTheEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<LoginItemStatus>("status");
        // Our entry for the row's own program is put in place of this mark.
        const QString ours = QStringLiteral("%OURS%");
        QTest::newRow("no entry") << QString() << LoginItemStatus::notRegistered;
        QTest::newRow("ours") << ours << LoginItemStatus::enabled;
        QTest::newRow("switched off: Hidden")
            << ours + QStringLiteral("Hidden=true\n") << LoginItemStatus::notRegistered;
        QTest::newRow("switched off: GNOME key")
            << ours + QStringLiteral("X-GNOME-Autostart-enabled=false\n") << LoginItemStatus::notRegistered;
        QTest::newRow("Hidden=false is on") << ours + QStringLiteral("Hidden=false\n") << LoginItemStatus::enabled;
        // Our own entry text, but naming a program that does not exist, reads as notFound rather
        // than enabled.
        QTest::newRow("program gone")
            << DesktopEntry::autostartForExecutable(QStringLiteral("/nowhere/orvella")) << LoginItemStatus::notFound;
        // An entry without our marker key is the user's, not ours, so it reads as notRegistered
        // even though it starts the same program.
        QTest::newRow("the user's own entry")
            << QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvella\nExec=orvella\n")
            << LoginItemStatus::notRegistered;
        // The marker key counts only inside the [Desktop Entry] group.
        QTest::newRow("our key in another group does not count")
            << QStringLiteral("[Desktop Entry]\nType=Application\nExec=orvella\n\n[Other]\nX-Orvella-LoginItem=true\n")
            << LoginItemStatus::notRegistered;
    }
    void statusReadsTheEntry()
    {
        QFETCH(QString, entry);
        QFETCH(LoginItemStatus, status);
        Autostart autostart;
        QString ours = autostart.ours();
        // A later key replaces an earlier one, as desktops read them.
        if (entry.contains(QLatin1String("X-GNOME-Autostart-enabled=false")))
            ours.replace(QStringLiteral("X-GNOME-Autostart-enabled=true\n"), QString());
        // The "no entry" row writes no file at all.
        if (!entry.isEmpty())
            autostart.write(QString(entry).replace(QStringLiteral("%OURS%"), ours));
        QCOMPARE(autostart.item.status(), status);
    }

    void registrationWritesOurEntryWithTheRealProgram()
    {
        Autostart autostart;
        // registerApp() returns an optional error text; an empty optional means success.
        QVERIFY(!autostart.item.registerApp());
        QCOMPARE(autostart.item.status(), LoginItemStatus::enabled);
        const QString written = QString::fromUtf8(autostart.read());
        QCOMPARE(written, autostart.ours());
        // The Exec line parses back to the program path even though that path contains a space.
        QCOMPARE(DesktopEntry::programOfExec(DesktopEntry::value(written, QStringLiteral("Exec"))), autostart.program);
        // The autostart entry carries no %u field code, MimeType or desktop actions.
        QVERIFY(!written.contains(QLatin1String("%u")));
        QVERIFY(!written.contains(QLatin1String("MimeType")));
        QVERIFY(!written.contains(QLatin1String("Desktop Action")));
        // No temporary file is left beside it.
        QCOMPARE(QDir(autostart.folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("orvella.desktop")});

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // The validator is optional; when it is not installed this check is skipped.
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {autostart.item.entryPath()});
            QVERIFY(validate.waitForFinished(20000));
            QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        }

        QVERIFY(!autostart.item.unregisterApp());
        QVERIFY(!QFile::exists(autostart.item.entryPath()));
        QCOMPARE(autostart.item.status(), LoginItemStatus::notRegistered);
    }

    void registeringAgainRepairsOurSwitchedOffEntry()
    {
        Autostart autostart;
        autostart.write(autostart.ours() + QStringLiteral("Hidden=true\n"));
        // setEnabled(true) on an entry of ours that is switched off with Hidden=true rewrites it
        // as the plain entry, dropping the Hidden line.
        LaunchAtLogin launchAtLogin(autostart.item);
        launchAtLogin.setEnabled(true);
        QCOMPARE(autostart.item.status(), LoginItemStatus::enabled);
        QCOMPARE(QString::fromUtf8(autostart.read()), autostart.ours());
    }

    void theUsersOwnEntryIsNeverTouched()
    {
        Autostart autostart;
        const QString theirs = QStringLiteral("[Desktop Entry]\nType=Application\nName=Mine\nExec=orvella --quiet\n");
        autostart.write(theirs);
        // The recorder captures trace lines written while it exists, so the failure text of the
        // toggle can be checked.
        TraceRecorder recorder;
        LaunchAtLogin launchAtLogin(autostart.item);

        launchAtLogin.setEnabled(true);
        QCOMPARE(QString::fromUtf8(autostart.read()), theirs);
        // The toggle fails and is only logged; the user's file is left byte for byte as it was.
        QVERIFY(recorder.contains(QStringLiteral("[LaunchAtLogin] toggle FAILED: the autostart entry")));
        QVERIFY(recorder.contains(QStringLiteral("was not written by Orvella")));

        launchAtLogin.setEnabled(false);
        QCOMPARE(QString::fromUtf8(autostart.read()), theirs);
        // Unregistering an entry that is not ours returns an error and leaves the file in place.
        QVERIFY(autostart.item.unregisterApp().has_value());
        QCOMPARE(QString::fromUtf8(autostart.read()), theirs);
    }

    void aFolderThatCannotBeWrittenIsReported()
    {
        Autostart autostart;
        // A file where the folder should be.
        QFile blocker(autostart.folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const std::optional<QString> failure = autostart.item.registerApp();
        QVERIFY(failure.has_value());
        QCOMPARE(autostart.item.status(), LoginItemStatus::notRegistered);
    }

    void execLinesNameTheirProgram_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("program");
        // The program is the first word of the Exec line, with quotes, escapes and field codes
        // removed; an unclosed quote yields an empty string.
        QTest::newRow("plain") << "/usr/bin/orvella %u" << "/usr/bin/orvella";
        QTest::newRow("no arguments") << "orvella" << "orvella";
        QTest::newRow("quoted with a space") << "\"/opt/My Apps/orvella\" %u" << "/opt/My Apps/orvella";
        // The C++ literal holds "/opt/a\\$b\\"c%%d/orvella" %u. Each doubled backslash is the
        // entry's escape for a single backslash, and that backslash then escapes the $ or " inside
        // the quotes. %% stands for a literal percent sign, so the result is /opt/a$b"c%d/orvella.
        QTest::newRow("escapes") << "\"/opt/a\\\\$b\\\\\"c%%d/orvella\" %u" << "/opt/a$b\"c%d/orvella";
        QTest::newRow("unclosed quote") << "\"/opt/orvella" << "";
    }
    void execLinesNameTheirProgram()
    {
        QFETCH(QString, exec);
        QFETCH(QString, program);
        QCOMPARE(DesktopEntry::programOfExec(exec), program);
    }

    void anyProgramPathSurvivesTheRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/usr/bin/orvella";
        QTest::newRow("spaces") << "/home/ada/My Apps/orvella";
        // Dollar, backtick, double quote, backslash and percent must all survive quoting into an
        // Exec line and parsing back out.
        QTest::newRow("shell characters") << "/tmp/a$b`c\"d\\e%f/orvella";
    }
    void anyProgramPathSurvivesTheRoundTrip()
    {
        QFETCH(QString, path);
        const QString entry = DesktopEntry::autostartForExecutable(path);
        QCOMPARE(DesktopEntry::programOfExec(DesktopEntry::value(entry, QStringLiteral("Exec"))), path);
    }
};

QTEST_GUILESS_MAIN(XdgAutostartTest)
#include "tst_xdg_autostart.moc"
