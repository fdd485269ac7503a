#pragma once

#include <QString>
#include <QStringList>

namespace orvella {

// What the running instance answers a later process: the exit status that
// process ends with, and the text it prints (on standard output for status
// 0, on standard error otherwise).
struct InstanceReply
{
    int exitCode = 0;
    QString output;
};

// Handles the arguments a later process hands over the single-instance socket.
class InstanceRequestHandler
{
public:
    virtual ~InstanceRequestHandler() = default;
    virtual InstanceReply handleRequest(const QStringList &arguments) = 0;
};

} // namespace orvella
