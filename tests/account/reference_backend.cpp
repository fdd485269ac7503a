/*
 * Runs FakeBackend as a standalone server on the port given as the first argument, or 8787
 * otherwise. It prints the base URL, then each request's method and URL as it arrives.
 */
#include "fakes/FakeBackend.h"

#include <QCoreApplication>

#include <cstdio>

// Serves the reference backend and sign-in page on 127.0.0.1 until stopped.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number converts to port 0.
    const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUShort()) : quint16(8787);
    orvella::FakeBackend backend;
    if (!backend.listen(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    QObject::connect(&backend, &orvella::FakeBackend::requestReceived, &backend, [&backend] {
        const auto &r = backend.requests.constLast();
        std::printf("%s %s\n", r.method.constData(), r.url.toEncoded().constData());
        // Flushing after each line lets a piped reader see every request at once.
        std::fflush(stdout);
    });
    std::printf("reference backend on %s\n", backend.baseUrl().toEncoded().constData());
    std::fflush(stdout);
    return app.exec();
}
