/*
 * Tests the offline pieces of the update feed: AppVersion::compare, Appcast::parse and newest,
 * AppcastItem's signature decoding, and ReleaseNotes' conversion of HTML and pages to plain text.
 * The helpers feed and item build documents as byte strings. Each check is a data-driven pair,
 * where the _data slot declares columns and rows and the test slot reads one row at a time with
 * QFETCH. Item rules are tested by mixing one bad item with one good item, so a passing test shows
 * the bad item was dropped and the feed as a whole was still accepted.
 */
#include "shell/AppVersion.h"
#include "shell/Appcast.h"
#include "shell/ReleaseNotes.h"

#include <QtTest>

using namespace orvella;

namespace {

// Declares the sparkle namespace on rss, so item markup using the sparkle: prefix parses.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Orvella</title>"
        + items + "</channel></rss>";
}

// By default gives an https Debian enclosure with a fixed length and signature text; extra is
// placed inside the item after the enclosure.
QByteArray item(const QByteArray &version, const QByteArray &url = "https://orvella.app/orvella_2.0.0_amd64.deb",
                const QByteArray &extra = {})
{
    return "<item><title>Version " + version + "</title><sparkle:version>" + version
        + "</sparkle:version><enclosure url=\"" + url
        + "\" length=\"1234\" type=\"application/vnd.debian.binary-package\" sparkle:edSignature=\"c2ln\"/>" + extra
        + "</item>";
}

} // namespace

// The pieces of the update feed that need no network: version order, the
// feed's items, and release notes made safe to show.
class AppcastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionsCompareLikeThePackageSystem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Numeric order, not text order: 10 > 9, although "1" sorts before "9" as text.
        QTest::newRow("numbers, not text") << "0.10.0" << "0.9.9" << 1;
        QTest::newRow("equal") << "1.2.3" << "1.2.3" << 0;
        // Components compare as numbers, so 02 and 2 are equal.
        QTest::newRow("leading zeros") << "1.02" << "1.2" << 0;
        QTest::newRow("more components") << "1.0.1" << "1.0" << 1;
        QTest::newRow("major wins") << "2.0" << "1.99.99" << 1;
        // As in Debian versions, a tilde sorts before the end of the string, so an rc comes before
        // its release.
        QTest::newRow("pre-release before release") << "1.0~rc1" << "1.0" << -1;
        QTest::newRow("pre-releases in order") << "1.0~rc2" << "1.0~rc10" << -1;
        QTest::newRow("revision") << "1.0-2" << "1.0-1" << 1;
        // The epoch is compared first, so 1:0.1 beats 9.9, which has the implicit epoch 0.
        QTest::newRow("epoch beats everything") << "1:0.1" << "9.9" << 1;
        // The 30-digit component cannot fit in 64 bits, yet it must still compare by value above
        // 99.
        QTest::newRow("longer than 64 bits") << "1.123456789012345678901234567890" << "1.99" << 1;
        QTest::newRow("letters after digits") << "1.0a" << "1.0" << 1;
    }
    void versionsCompareLikeThePackageSystem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(AppVersion::compare(a, b), order);
        // Swapping the arguments must negate the result, so every row checks both directions.
        QCOMPARE(AppVersion::compare(b, a), -order);
    }

    void feedItemsAreReadInBothForms()
    {
        // Versions as elements, and (older feeds) as enclosure attributes.
        const QByteArray document = feed(
            "<item><title>Two</title><pubDate>Wed, 16 Dec 2026 12:00:00 +0000</pubDate>"
            "<sparkle:version>2.0.0</sparkle:version><sparkle:shortVersionString>2.0</sparkle:shortVersionString>"
            "<sparkle:releaseNotesLink>https://orvella.app/notes/2.0.html</sparkle:releaseNotesLink>"
            "<description><![CDATA[<p>New</p>]]></description>"
            "<enclosure url=\"https://orvella.app/orvella_2.0.0_amd64.deb\" length=\"4096\" "
            "type=\"application/vnd.debian.binary-package\" sparkle:edSignature=\"c2lnbmF0dXJl\"/></item>"
            "<item><title>One</title><enclosure url=\"https://orvella.app/orvella_1.5.0_amd64.deb\" length=\"10\" "
            "type=\"application/x-debian-package\" sparkle:version=\"1.5.0\" sparkle:shortVersionString=\"1.5\"/></item>");
        QString error;
        const auto items = Appcast::parse(document, &error);
        QVERIFY2(items, qPrintable(error));
        QCOMPARE(items->size(), 2);
        // The first item gives its versions as elements, the second only as enclosure attributes.
        const AppcastItem &two = items->at(0);
        QCOMPARE(two.version, QStringLiteral("2.0.0"));
        // shortVersionString wins for display, giving "2.0", while version stays "2.0.0".
        QCOMPARE(two.displayVersion(), QStringLiteral("2.0"));
        QCOMPARE(two.releaseNotesLink, QUrl(QStringLiteral("https://orvella.app/notes/2.0.html")));
        QCOMPARE(two.description, QStringLiteral("<p>New</p>"));
        QCOMPARE(two.enclosureLength, 4096);
        QCOMPARE(two.edSignature, QStringLiteral("c2lnbmF0dXJl"));
        // The RFC 822 date with +0000 must become the same instant in UTC.
        QCOMPARE(two.pubDate, QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC));
        QCOMPARE(items->at(1).version, QStringLiteral("1.5.0"));
        QCOMPARE(items->at(1).displayVersion(), QStringLiteral("1.5"));
        // newest picks by version order, giving 2.0.0 over 1.5.0.
        QCOMPARE(Appcast::newest(*items)->version, QStringLiteral("2.0.0"));
    }

    // Each row is one item that must be left out; the test appends a valid 1.0 item after it.
    void itemsThatCannotBeInstalledAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("plain http elsewhere") << item("2.0", "http://orvella.app/orvella_2.0_amd64.deb");
        QTest::newRow("not a Debian package") << QByteArray(
            "<item><sparkle:version>2.0</sparkle:version><enclosure url=\"https://orvella.app/Orvella.dmg\" "
            "length=\"1\" type=\"application/octet-stream\"/></item>");
        // An enclosure marked for another operating system is dropped even though it has a version
        // and a URL.
        QTest::newRow("another system") << QByteArray(
            "<item><sparkle:version>2.0</sparkle:version><enclosure url=\"https://orvella.app/o.deb\" "
            "length=\"1\" sparkle:os=\"macos\"/></item>");
        QTest::newRow("no version") << QByteArray(
            "<item><enclosure url=\"https://orvella.app/o.deb\" length=\"1\"/></item>");
        // A version containing slashes and ".." is refused.
        QTest::newRow("a version that could name a path") << item("2.0/../../x");
        QTest::newRow("no enclosure") << QByteArray("<item><sparkle:version>2.0</sparkle:version></item>");
    }
    void itemsThatCannotBeInstalledAreLeftOut()
    {
        QFETCH(QByteArray, entry);
        // parse must still succeed, keeping only the 1.0 item.
        const auto items = Appcast::parse(feed(entry + item("1.0")));
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        QCOMPARE(items->first().version, QStringLiteral("1.0"));
    }

    void documentsThatAreNotFeedsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("HTML page") << QByteArray("<html><body>Not here</body></html>");
        // chopped(10) removes the end of the closing tags, leaving XML that is not well formed.
        QTest::newRow("broken XML") << feed(item("2.0")).chopped(10);
        // maxDocumentBytes spaces plus the wrapper make the document longer than the limit.
        QTest::newRow("too large") << feed(QByteArray(Appcast::maxDocumentBytes, ' '));
    }
    void documentsThatAreNotFeedsAreRefused()
    {
        QFETCH(QByteArray, document);
        QString error;
        QVERIFY(!Appcast::parse(document, &error));
        // A refusal must also explain itself through the error text.
        QVERIFY(!error.isEmpty());
    }

    // The document declares an external entity naming a local system file and uses it in a
    // description. Either a refusal or a parse passes, but no description may contain that file's
    // text.
    void externalEntitiesAreNeverRead()
    {
        const QByteArray document =
            "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
            "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
            + item("2.0", "https://orvella.app/orvella_2.0_amd64.deb", "<description>&x;</description>")
            + "</channel></rss>";
        const auto items = Appcast::parse(document);
        if (items) {
            for (const AppcastItem &entry : *items)
                QVERIFY(!entry.description.contains(QLatin1String("root:")));
        }
    }

    // A channel with no items parses to an empty list, and newest then returns nothing.
    void aFeedWithoutItemsIsEmptyNotBroken()
    {
        const auto items = Appcast::parse(feed({}));
        QVERIFY(items);
        QVERIFY(items->isEmpty());
        QVERIFY(!Appcast::newest(*items));
    }

    // Only base64 that decodes to exactly 64 bytes yields a signature; anything else yields an
    // empty array of size 0.
    void signaturesDecodeOnlyWhenWellFormed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("64 bytes") << QString::fromLatin1(QByteArray(64, 'x').toBase64()) << 64;
        QTest::newRow("too short") << QString::fromLatin1(QByteArray(63, 'x').toBase64()) << 0;
        QTest::newRow("not base64") << QStringLiteral("!!!!") << 0;
        QTest::newRow("absent") << QString() << 0;
    }
    void signaturesDecodeOnlyWhenWellFormed()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        AppcastItem entry;
        entry.edSignature = text;
        QCOMPARE(entry.signature().size(), bytes);
    }

    // Expects blocks to be separated by a blank line, runs of spaces to collapse, list items to
    // get a bullet and entities to be decoded.
    void releaseNotesBecomePlainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs and lists")
            << "<h2>What's new</h2><p>Faster   start.</p><ul><li>One</li><li>Two &amp; three</li></ul>"
            << "What's new\n\nFaster start.\n\n• One\n• Two & three";
        // Tag names match without regard to case, and the content between the tags goes too.
        QTest::newRow("scripts and styles vanish with their content")
            << "<style>p{color:red}</style><p>Safe</p><script>alert('x')</script><SCRIPT src=x></SCRIPT>"
            << "Safe";
        QTest::newRow("images and frames load nothing")
            << "<p>Look<img src=\"https://tracker.example/p.png\"><iframe src=\"https://x\">inside</iframe></p>"
            << "Look";
        QTest::newRow("links keep their words only")
            << "<p>See <a href=\"javascript:alert(1)\">the site</a>.</p>" << "See the site.";
        // Decimal and hex character references are decoded, while an unknown named entity is kept
        // as written.
        QTest::newRow("entities") << "&lt;b&gt; &#169; &#x2014; &unknown;" << "<b> © — &unknown;";
        QTest::newRow("line breaks") << "one<br>two<br/>three" << "one\ntwo\nthree";
        // A comment is removed whole, including any tags inside it.
        QTest::newRow("comments") << "a<!-- <script>x</script> -->b" << "ab";
        // A tag left unclosed at the end is dropped rather than shown.
        QTest::newRow("unfinished tag at the end") << "text<scr" << "text";
        // The right-to-left override U+202E is removed, so the text reads in its stored order.
        QTest::newRow("direction overrides are dropped") << QStringLiteral("safe\u202Etxt.exe") << "safetxt.exe";
    }
    void releaseNotesBecomePlainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(ReleaseNotes::fromHtml(html), text);
    }

    // fromPage parses HTML only when the content type says so; text/plain, and a .md path served
    // as octet-stream, keep their markup as literal text.
    void releaseNotePagesAreReadByTheirType_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("html") << "text/html; charset=utf-8" << "/n" << "x & y";
        QTest::newRow("plain text keeps its marks") << "text/plain" << "/n" << "<b>x</b> &amp; y";
        QTest::newRow("markdown file") << "application/octet-stream" << "/notes.md" << "<b>x</b> &amp; y";
    }
    void releaseNotePagesAreReadByTheirType()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(ReleaseNotes::fromPage("<b>x</b> &amp; y", contentType, path), text);
    }
};

// The GUI-less main uses a QCoreApplication, which is enough because no widgets are involved.
QTEST_GUILESS_MAIN(AppcastTest)
#include "tst_appcast.moc"
