/*
 * Maps each of the two credential slots to an account name under one fixed service, and passes
 * reads, writes and removals to the platform credential store, converting between text and UTF-8
 * bytes.
 */
#include "account/KeychainStore.h"

#include "platform/CredentialStore.h"

#include <QStringDecoder>

namespace orvella {

KeychainStore::KeychainStore(CredentialStore &store)
    : store(store)
{
}

QString KeychainStore::accountName(KeychainAccount slot)
{
    return slot == KeychainAccount::access ? QStringLiteral("session-token") : QStringLiteral("refresh-token");
}

QCoro::Task<std::optional<QString>> KeychainStore::read(KeychainAccount slot)
{
    const std::optional<QByteArray> bytes = co_await store.read(service(), accountName(slot));
    // An item with empty data counts as absent, so saving an empty string reads back as nothing.
    if (!bytes || bytes->isEmpty())
        co_return std::nullopt;
    // A fresh decoder for each read, so hasError reports only on these bytes and any invalid
    // sequence rejects the whole value.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<bool> KeychainStore::save(QString value, KeychainAccount slot)
{
    // The store replaces an existing item or adds a new one in one step.
    co_return co_await store.write(service(), accountName(slot), value.toUtf8());
}

QCoro::Task<> KeychainStore::delete_(KeychainAccount slot)
{
    co_await store.remove(service(), accountName(slot));
}

} // namespace orvella
