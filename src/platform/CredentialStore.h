#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvella {

// The user's protected credential store (generic secrets keyed by service and
// account). Calls may talk to a daemon, so they are asynchronous; calls made
// one after another are carried out in that order.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The stored bytes, or nothing when there is no item or it cannot be read.
    virtual QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) = 0;
    // Replaces the item's secret, or creates the item; true on success.
    virtual QCoro::Task<bool> write(QString service, QString account, QByteArray secret) = 0;
    // Removes the item; a missing item is not an error.
    virtual QCoro::Task<> remove(QString service, QString account) = 0;
};

} // namespace orvella
