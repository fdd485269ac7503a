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
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
