/*
 * Checks that TerminationSignals turns SIGTERM and SIGINT into its received signal, carrying the
 * signal number and delivered later on the event loop, and that of two live objects only the first
 * installs the handlers.
 */
#include "app/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using namespace orvella;

// SIGTERM and SIGINT arrive on the event loop instead of ending the process.
class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsArriveOnTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalsArriveOnTheEventLoop()
    {
        QFETCH(int, number);
        TerminationSignals termination;
        QVERIFY(termination.isInstalled());
        QSignalSpy received(&termination, &TerminationSignals::received);
        // The spy sees the signal only once wait runs the event loop, and it sees exactly one
        // emission per raise.
        QCOMPARE(std::raise(number), 0);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), number);
    }

    void onlyOneInstanceHoldsTheHandlers()
    {
        TerminationSignals first;
        TerminationSignals second;
        QVERIFY(first.isInstalled());
        QVERIFY(!second.isInstalled());
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "tst_termination_signals.moc"
