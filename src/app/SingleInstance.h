#pragma once

#include "app/InstanceRequestHandler.h"

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;

namespace orvella {

// One Orvella per user session. The first process holds a lock file and
// listens on a local socket in the user's runtime folder; a later process
// (for example one the browser starts with an orvella:// URL, or a script
// with --status) hands its arguments over that socket, prints the answer
// and exits with the status the running one chose.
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

    // Who answers hand-overs; without one each is emitted as argumentsReceived
    // and answered with success. Not owned.
    void setRequestHandler(InstanceRequestHandler *handler) { requestHandler = handler; }

    // Sends `arguments` to the primary instance and waits at most `timeoutMs`
    // for its answer; empty when no primary answered.
    std::optional<InstanceReply> request(const QStringList &arguments, int timeoutMs = 3000);
    bool sendToPrimary(const QStringList &arguments, int timeoutMs = 3000)
    {
        return request(arguments, timeoutMs).has_value();
    }

    QString socketPath() const { return serverName; }

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnection();

    QString serverName;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
    InstanceRequestHandler *requestHandler = nullptr;
};

} // namespace orvella
