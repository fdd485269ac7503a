#include "app/CommandLine.h"

#include <QtTest>

using namespace orvella;

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<int>("urls");
        QTest::addColumn<bool>("error");
        QTest::newRow("nothing") << QStringList{} << false << false << 0 << false;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << true << false << 0 << false;
        QTest::newRow("version") << QStringList{QStringLiteral("-v")} << false << true << 0 << false;
        QTest::newRow("url") << QStringList{QStringLiteral("orvella://auth/callback?code=1")} << false << false << 1 << false;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << false << false << 0 << true;
        QTest::newRow("not a url") << QStringList{QStringLiteral("hello")} << false << false << 0 << true;
        QTest::newRow("restore") << QStringList{QStringLiteral("--restore-wallpaper")} << false << false << 0 << false;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        arguments.prepend(QStringLiteral("orvella"));
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(line.showHelp, "help");
        QTEST(line.showVersion, "version");
        QTEST(int(line.urls.size()), "urls");
        QTEST(!line.error.isEmpty(), "error");
        QCOMPARE(line.restoreWallpaper, arguments.contains(QStringLiteral("--restore-wallpaper")));
    }

    void checkForUpdatesIsAnOptionBesideUrls()
    {
        const CommandLine line = CommandLine::parse(
            {QStringLiteral("orvella"), QStringLiteral("--check-for-updates"), QStringLiteral("orvella://auth/callback")});
        QVERIFY(line.checkForUpdates);
        QCOMPARE(line.urls.size(), 1);
        QVERIFY(line.error.isEmpty());
        QVERIFY(!CommandLine::parse({QStringLiteral("orvella")}).checkForUpdates);
    }

    void play_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("error");
        QTest::newRow("separate argument") << QStringList{QStringLiteral("--play"), QStringLiteral("clip.mp4")}
                                           << QStringLiteral("clip.mp4") << false;
        QTest::newRow("with equals") << QStringList{QStringLiteral("--play=/v/a b.mov")} << QStringLiteral("/v/a b.mov")
                                     << false;
        QTest::newRow("a file that looks like an option") << QStringList{QStringLiteral("--play"), QStringLiteral("--help")}
                                                          << QStringLiteral("--help") << false;
        QTest::newRow("missing file") << QStringList{QStringLiteral("--play")} << QString() << true;
        QTest::newRow("empty file") << QStringList{QStringLiteral("--play=")} << QString() << true;
        QTest::newRow("dark") << QStringList{QStringLiteral("--play"), QStringLiteral("a.mp4"), QStringLiteral("--appearance"),
                                             QStringLiteral("dark")}
                              << QStringLiteral("a.mp4") << false;
        QTest::newRow("unknown appearance") << QStringList{QStringLiteral("--play"), QStringLiteral("a.mp4"),
                                                           QStringLiteral("--appearance"), QStringLiteral("dim")}
                                            << QStringLiteral("a.mp4") << true;
    }
    void play()
    {
        QFETCH(QStringList, arguments);
        arguments.prepend(QStringLiteral("orvella"));
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(line.playFile, "file");
        QTEST(!line.error.isEmpty(), "error");
        QVERIFY(!line.showHelp);
        QVERIFY(line.urls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
