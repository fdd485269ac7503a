// Serves the files of a folder over http on 127.0.0.1, to try updates by hand:
//   orvella_feed_server FOLDER [PORT]
// then start Orvella with ORVELLA_UPDATE_FEED_URL=http://127.0.0.1:PORT/appcast.xml.
#include "fakes/FakeFeedServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace orvella;

namespace {

QByteArray contentType(const QString &name)
{
    if (name.endsWith(QLatin1String(".xml")))
        return "application/rss+xml";
    if (name.endsWith(QLatin1String(".html")))
        return "text/html; charset=utf-8";
    if (name.endsWith(QLatin1String(".deb")))
        return "application/vnd.debian.binary-package";
    return "application/octet-stream";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: orvella_feed_server FOLDER [PORT]\n", stderr);
        return 2;
    }
    const QDir folder(arguments.at(1));
    FakeFeedServer server;
    // Each request is answered from the folder as it is then.
    QObject::connect(&server, &FakeFeedServer::requestReceived, &server, [&server, folder](const QString &path) {
        QFile file(folder.filePath(path.mid(1)));
        if (path.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly))
            server.remove(path);
        else
            server.serve(path, file.readAll(), contentType(path));
    });
    const quint16 port = arguments.size() > 2 ? static_cast<quint16>(arguments.at(2).toUInt()) : 0;
    if (!server.listen(port)) {
        std::fputs("cannot listen\n", stderr);
        return 1;
    }
    QTextStream(stdout) << server.url(QStringLiteral("/")).toString() << Qt::endl;
    return app.exec();
}
