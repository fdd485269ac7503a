#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace orvella {

// Turns SIGTERM (a session's logout) and SIGINT (Ctrl+C) into a signal on the
// event loop, so that the process can quit in order: players stopped, bus
// names, the single-instance socket and temporary files released. The
// handler only writes the signal's number to a pipe; the loop reads it.
// One instance at a time; the previous handlers come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Whether the handlers are in place.
    bool isInstalled() const { return installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    int pipeEnds[2] = {-1, -1};
    QSocketNotifier *notifier = nullptr;
    bool installed = false;
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
};

} // namespace orvella
