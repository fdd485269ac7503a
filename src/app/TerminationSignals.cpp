/*
 * Installs SIGTERM and SIGINT handlers that write the signal number as one byte into a
 * non-blocking pipe. The event loop reads that pipe through a QSocketNotifier and emits received
 * for each byte. The file-level writeEnd is shared between the handler and the single installed
 * instance.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orvella {
namespace {

// The write end, for the handler; -1 while no instance is installed.
volatile std::sig_atomic_t writeEnd = -1;

void onSignal(int number)
{
    // The write may change errno, which the interrupted code could be in the middle of reading.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0) {
        // Nothing to do if the pipe is full: a quit is already on its way.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // A second instance, or a failed pipe, leaves everything uninstalled and isInstalled false.
    if (writeEnd >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    // The write end is published before the handlers go in, so a signal that arrives at once finds
    // the pipe.
    writeEnd = pipeEnds[1];

    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = ::sigaction(SIGTERM, &action, &previousTerm) == 0 && ::sigaction(SIGINT, &action, &previousInt) == 0;
}

TerminationSignals::~TerminationSignals()
{
    // The handlers are restored first, so none of them writes to the pipe while it is being
    // closed.
    if (installed) {
        ::sigaction(SIGTERM, &previousTerm, nullptr);
        ::sigaction(SIGINT, &previousInt, nullptr);
    }
    // Clears the shared end only when it belongs to this instance.
    if (pipeEnds[1] >= 0 && writeEnd == pipeEnds[1])
        writeEnd = -1;
    delete notifier;
    for (const int end : pipeEnds) {
        if (end >= 0)
            ::close(end);
    }
}

void TerminationSignals::drain()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], numbers, sizeof numbers);
        // The pipe is non-blocking, so read returns -1 once it is empty instead of stalling the
        // loop.
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(numbers[i]);
    }
}

} // namespace orvella
