#include "platform/linux/DesktopWebBrowser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace orvella;

// The desktop entry that lets a browser hand orvella:// URLs to the program,
// installed into this test's own home.
class UrlSchemeRegistrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryNamesTheRunningProgram_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain path") << "/work/build/src/orvella" << "Exec=/work/build/src/orvella %u";
        // A path with a space is wrapped in double quotes; %u is where the URL is passed.
        QTest::newRow("space is quoted") << "/opt/My Apps/orvella" << "Exec=\"/opt/My Apps/orvella\" %u";
        // Inside the quotes, $ and the double quote each get a backslash that the entry's own
        // escaping doubles to two, and % becomes %%.
        QTest::newRow("specials escaped") << "/opt/a$b\"c%d/orvella" << "Exec=\"/opt/a\\\\$b\\\\\"c%%d/orvella\" %u";
    }
    void entryNamesTheRunningProgram()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        const QStringList lines = DesktopWebBrowser::desktopEntry(executable, QStringLiteral("orvella")).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(exec));
        QVERIFY(lines.contains(QStringLiteral("MimeType=x-scheme-handler/orvella;")));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    }

    void registersAsTheSchemeHandler()
    {
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        // Refuses to write anywhere but under the test's HOME.
        QVERIFY(applications.startsWith(QString::fromLocal8Bit(qgetenv("HOME")))); // never the real home
        const QString program = QStringLiteral("/opt/Orvella Test/orvella");
        DesktopWebBrowser browser(applications, program);
        browser.registerUrlScheme(QStringLiteral("orvella"));

        QFile entry(applications + QStringLiteral("/orvella.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The file holds exactly what desktopEntry returns for the same program.
        QCOMPARE(QString::fromUtf8(entry.readAll()), DesktopWebBrowser::desktopEntry(program, QStringLiteral("orvella")));

        // The file check above still runs without xdg-mime; only the handler query is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime is not installed");
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("x-scheme-handler/orvella")});
        // The query prints the desktop file name of the default handler.
        QVERIFY(query.waitForFinished(20000));
        QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("orvella.desktop"));
    }
};

QTEST_GUILESS_MAIN(UrlSchemeRegistrationTest)
#include "tst_url_scheme_registration.moc"
