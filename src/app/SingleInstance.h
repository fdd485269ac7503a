#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace orvella {

// One Orvella per user session. The first process holds a lock file and
// listens on a local socket in the user's runtime folder; a later process
// (for example one the browser starts with an orvella:// URL) hands its
// arguments over that socket and exits.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `runtimeDir` empty means the user's runtime folder.
    explicit SingleInstance(const QString &runtimeDir = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process holds the instance lock and so is the primary.
    // Needs no application object, so a secondary can decide before making one.
    bool claim();

    // Starts accepting hand-overs; call on the primary once the event loop exists.
    bool listen();

    // Sends `arguments` to the primary instance; waits at most `timeoutMs`.
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 3000);

    QString socketPath() const { return serverName; }

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnection();

    QString serverName;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
};

} // namespace orvella
