/*
 * Exercises LinuxWorkspace's reveal-in-file-manager and move-to-trash behaviour. A FakeFileManager
 * object, exported on a second connection to the session bus, receives ShowItems calls. recordOpen
 * hands the workspace an opener that only records URLs, so a test can tell whether the file
 * manager was asked or the folder fallback was used. initTestCase exports the fake once, and each
 * reveal test claims the well-known service name itself and releases it at the end. The trash
 * tests write real files under the home folder and check the trash layout under the generic data
 * location.
 */
#include "platform/linux/LinuxWorkspace.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvella;

namespace {

// Stands in for the file manager on the test's private session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per ShowItems call, holding the URIs as received over the bus; init clears it
    // before each test.
    QList<QStringList> shown;
    QStringList startupIds;

public Q_SLOTS:
    // Reachable over D-Bus because registerObject exports all slots; the slot's name and argument
    // types form the method callers see on the declared interface.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

// Well-known bus name the workspace addresses; each reveal test takes and releases it, so the fake
// or the refusing peer owns it per test.
const QString service = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

// The trash and the file manager on Linux. Needs the private D-Bus session of
// the virtual desktop.
class TestLinuxWorkspace : public QObject
{
    Q_OBJECT

private:
    // A separate named connection to the same session bus, so the fake file manager is a different
    // peer from the connection handed to the workspace.
    QDBusConnection fileManagerBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
    FakeFileManager fileManager;
    QList<QUrl> opened;
    // The opener records each URL and reports success, so the folder fallback can be observed
    // without launching anything.
    LinuxWorkspace::OpenUrl recordOpen()
    {
        return [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(fileManagerBus.isConnected());
        // Exported once for the whole run; which peer owns the service name decides whether a call
        // reaches this object.
        QVERIFY(fileManagerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                              QDBusConnection::ExportAllSlots));
    }

    void init()
    {
        opened.clear();
        fileManager.shown.clear();
    }

    void revealAsksTheFileManagerToSelectTheFile()
    {
        // Owning the name on fileManagerBus routes the workspace's call to the exported fake.
        QVERIFY(fileManagerBus.registerService(service));
        LinuxWorkspace workspace(QDBusConnection::sessionBus(), recordOpen());
        workspace.revealInFileManager(QStringLiteral("/videos/My Clip #1.mp4"));
        // QTRY_COMPARE spins the event loop until the asynchronous bus call arrives or the timeout
        // passes.
        QTRY_COMPARE(fileManager.shown.size(), 1);
        // Example: /videos/My Clip #1.mp4 must arrive as a file URI with the space as %20 and the
        // # as %23, so the # is not read as a fragment.
        QCOMPARE(fileManager.shown.first(), QStringList{QStringLiteral("file:///videos/My%20Clip%20%231.mp4")});
        QCOMPARE(fileManager.startupIds.first(), QString());
        // Lets any late fallback run before checking that no folder was opened.
        QCoreApplication::processEvents();
        QVERIFY(opened.isEmpty());
        fileManagerBus.unregisterService(service);
    }

    // The name is owned (so the bus starts no real file manager) by a peer
    // that cannot show items: the call fails and the folder opens instead.
    void whenTheFileManagerCannotShowTheFileTheFolderOpens()
    {
        // This peer owns the name but exports no object at the file manager path, so the ShowItems
        // call gets an error reply.
        QDBusConnection refuser =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("refusing-file-manager"));
        QVERIFY(refuser.registerService(service));
        LinuxWorkspace workspace(QDBusConnection::sessionBus(), recordOpen());
        workspace.revealInFileManager(QStringLiteral("/videos/clip.mp4"));
        // Example: for /videos/clip.mp4 the fallback opens the parent folder /videos as a file
        // URL.
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/videos"))});
        QVERIFY(fileManager.shown.isEmpty());
        refuser.unregisterService(service);
        // Closes the named connection so it does not carry over into later tests.
        QDBusConnection::disconnectFromBus(QStringLiteral("refusing-file-manager"));
    }

    void withoutABusTheFolderOpensAtOnce()
    {
        // A connection looked up by a name that was never connected is not connected, so the
        // workspace has no bus to call.
        LinuxWorkspace workspace(QDBusConnection(QStringLiteral("never connected")), recordOpen());
        workspace.revealInFileManager(QStringLiteral("/videos/clip.mp4"));
        // QCOMPARE rather than QTRY_COMPARE: the folder must already be open when
        // revealInFileManager returns.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/videos"))});
    }

    void movingToTheTrashKeepsTheFileInTheUsersTrash()
    {
        LinuxWorkspace workspace(QDBusConnection::sessionBus(), recordOpen());
        const QString folder = QDir::homePath() + QStringLiteral("/LiveWallpapers");
        QDir().mkpath(folder);
        const QString video = folder + QStringLiteral("/to trash.mp4");
        QFile file(video);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("movie");
        file.close();

        QVERIFY(workspace.moveToTrash(video));
        QVERIFY(!QFile::exists(video));
        // The trash sits under the generic data location; files/ holds the moved file and info/ a
        // .trashinfo record named after it, both keeping the space in the name.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
        QVERIFY(QFile::exists(trash + QStringLiteral("/files/to trash.mp4")));
        QVERIFY(QFile::exists(trash + QStringLiteral("/info/to trash.mp4.trashinfo")));

        // The path no longer exists, so a second move must report failure.
        QVERIFY(!workspace.moveToTrash(video));
    }

    // Where no trash folder can be made, the file stays where it was.
    void withoutATrashFolderTheFileStays()
    {
        LinuxWorkspace workspace(QDBusConnection::sessionBus(), recordOpen());
        QTemporaryDir scratch;
        // A plain file that is later made the parent of the data folder, so no folder can be
        // created beneath it.
        const QString blocker = scratch.filePath(QStringLiteral("not a folder"));
        QFile block(blocker);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        const QString video = QDir::homePath() + QStringLiteral("/stays.mp4");
        QFile file(video);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const QString working = QDir::currentPath();
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // With scratch as the working folder, any folder created relative to it would appear in
        // the entry list checked at the end.
        QVERIFY(QDir::setCurrent(scratch.path()));
        // Example: XDG_DATA_HOME becomes <scratch>/not a folder/share, a path under a file, so the
        // trash location cannot be created.
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
        const bool moved = workspace.moveToTrash(video);
        // Environment and working folder are restored before any assertion, because a failing
        // check returns early and would otherwise leave them changed for later tests.
        qputenv("XDG_DATA_HOME", dataHome);
        QDir::setCurrent(working);

        QVERIFY(!moved);
        QVERIFY(QFile::exists(video));
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("not a folder")});
    }
};

QTEST_GUILESS_MAIN(TestLinuxWorkspace)
#include "tst_linux_workspace.moc"
