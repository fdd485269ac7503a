#pragma once

#include "platform/CredentialStore.h"

#include <QMap>
#include <QStringList>

namespace orvella {

// An in-memory credential store that answers at once. A test can make
// writes fail and read what was done.
class FakeCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) override
    {
        const QString key = service + QLatin1Char('/') + account;
        reads.append(key);
        if (!items.contains(key))
            co_return std::nullopt;
        co_return items.value(key);
    }
    QCoro::Task<bool> write(QString service, QString account, QByteArray secret) override
    {
        const QString key = service + QLatin1Char('/') + account;
        log.append(QStringLiteral("write ") + key);
        if (failWritesTo.contains(account))
            co_return false;
        items.insert(key, secret);
        co_return true;
    }
    QCoro::Task<> remove(QString service, QString account) override
    {
        const QString key = service + QLatin1Char('/') + account;
        log.append(QStringLiteral("delete ") + key);
        items.remove(key);
        co_return;
    }

    // Keys are "service/account".
    QMap<QString, QByteArray> items;
    QStringList failWritesTo; // account names
    QStringList log;   // writes and deletes
    QStringList reads; // "service/account" of every read
};

} // namespace orvella
