/*
 * Builds a real Updater that fetches its feed over HTTP from a local FakeFeedServer, checks
 * packages with OpenSslSignatureVerifier against a key made in a temporary folder, and uses fakes
 * for everything else. A test constructs the rig, may adjust options, publishes releases, calls
 * make (optionally passing its own installer), starts the updater, then waits with settles. The
 * constructor fills options and make reads them, so changes to options must come before make.
 * updater is empty until make, and settles and downloads both dereference it.
 */
#pragma once

#include "fakes/FakeClock.h"
#include "fakes/FakeFeedServer.h"
#include "fakes/FakePackageInstaller.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeUpdaterUserDriver.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/TestSigningKey.h"
#include "platform/linux/OpenSslSignatureVerifier.h"
#include "shell/Updater.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace orvella {

// An updater against a real feed on 127.0.0.1, signed with a key made for the
// test by the openssl tool and verified by OpenSSL, with everything else faked.
struct UpdaterRig
{
    struct Release
    {
        // Used both as the feed's sparkle:version and inside the package path, so "0.2.0" is
        // served at /orvella_0.2.0_amd64.deb.
        QString version;
        QByteArray package;
        QString signature;    // empty: signed with the rig's key
        qint64 length = -1;   // -1: the package's real size
        QByteArray notesHtml; // inline notes
        QString notesPath;    // notes on a page of their own
    };

    // Holds the key files for as long as the rig lives.
    QTemporaryDir dir;
    // Members are built in declaration order, so dir must stay above key for dir.path() to name an
    // existing folder.
    TestSigningKey key{dir.path()};
    FakeFeedServer server;
    FakeUserDefaults defaults;
    FakeClock clock;
    FakePaths paths;
    OpenSslSignatureVerifier verifier;
    FakePackageInstaller installer;
    FakeUpdaterUserDriver driver;
    // The constructor fills it and make reads it, so a test may change fields in between.
    Updater::Options options;
    // Declared last, so it is destroyed before the services and driver whose references make
    // handed to it.
    std::unique_ptr<Updater> updater;

    explicit UpdaterRig(const QString &currentVersion = QStringLiteral("0.1.0"))
    {
        // Listens before url is called below, so the feed URL carries the port the server actually
        // holds.
        server.listen();
        options.feedUrl = server.url(QStringLiteral("/appcast.xml"));
        options.publicKey = key.publicKey();
        options.currentVersion = currentVersion;
        options.transferTimeout = std::chrono::seconds(10);
    }

    static QByteArray randomPackage(int bytes = 256 * 1024)
    {
        QByteArray data(bytes, Qt::Uninitialized);
        // A fixed seed makes every call with the same size return the same bytes.
        QRandomGenerator generator(42);
        for (char &c : data)
            c = static_cast<char>(generator.bounded(256));
        return data;
    }

    // Publishes a feed of these releases, each package at /orvella_<version>_amd64.deb.
    void publish(const QList<Release> &releases)
    {
        QByteArray items;
        for (const Release &release : releases) {
            const QString path = QStringLiteral("/orvella_") + release.version + QStringLiteral("_amd64.deb");
            server.serve(path, release.package, "application/vnd.debian.binary-package");
            // Signs exactly the bytes served above unless the release carries its own text, which
            // lets a test publish a bad signature.
            const QString signature = release.signature.isEmpty() ? key.signBase64(release.package) : release.signature;
            // With the default package, -1 becomes 262144; any non-negative value is written as it
            // stands, so a test can announce a wrong size.
            const qint64 length = release.length < 0 ? release.package.size() : release.length;
            items += "<item><title>Orvella " + release.version.toUtf8() + "</title><sparkle:version>"
                + release.version.toUtf8() + "</sparkle:version>";
            // The notes link points at the same local server, so the test must serve that path
            // itself.
            if (!release.notesPath.isEmpty())
                items += "<sparkle:releaseNotesLink>" + server.url(release.notesPath).toEncoded()
                    + "</sparkle:releaseNotesLink>";
            if (!release.notesHtml.isEmpty())
                items += "<description><![CDATA[" + release.notesHtml + "]]></description>";
            items += "<enclosure url=\"" + server.url(path).toEncoded() + "\" length=\"" + QByteArray::number(length)
                + "\" type=\"application/vnd.debian.binary-package\" sparkle:edSignature=\"" + signature.toUtf8()
                + "\"/></item>";
        }
        // Each call replaces the whole feed, so a later publish drops the releases of an earlier
        // one.
        server.serve(QStringLiteral("/appcast.xml"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
                     "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                         + items + "</channel></rss>",
                     "application/rss+xml");
    }

    Updater &make(PackageInstaller *otherInstaller = nullptr)
    {
        // Uses the rig's own installer unless one is passed in, as the PackageKit test does.
        updater = std::make_unique<Updater>(
            Updater::Services{defaults, clock, paths, verifier, otherInstaller ? *otherInstaller : installer}, options,
            driver);
        return *updater;
    }

    // Waits (for the local server, bounded) until the updater stops working.
    void settles() const
    {
        // Polls while the event loop runs, so the local server can answer; fails the test after
        // 15000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(updater->phase() != Updater::Phase::checking
                                     && updater->phase() != Updater::Phase::downloading
                                     && updater->phase() != Updater::Phase::installing,
                                 15000);
    }

    QStringList downloads() const
    {
        // Hidden files are listed as well, so leftovers whose names start with a dot also count.
        return QDir(updater->downloadsDir()).entryList(QDir::Files | QDir::Hidden);
    }
};

} // namespace orvella
