#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvella {

class CredentialStore;

// The two credential slots of a signed-in account.
enum class KeychainAccount { access, refresh };

// The account's secrets in the platform's credential store, under the service
// "com.halvbrook.orvella". Holds no state of its own.
class KeychainStore
{
public:
    explicit KeychainStore(CredentialStore &store);

    static QString service() { return QStringLiteral("com.halvbrook.orvella"); }
    static QString accountName(KeychainAccount slot);

    // Nothing when there is no item or its data is not valid UTF-8.
    QCoro::Task<std::optional<QString>> read(KeychainAccount slot);
    QCoro::Task<bool> save(QString value, KeychainAccount slot);
    QCoro::Task<> delete_(KeychainAccount slot);

private:
    CredentialStore &store;
};

} // namespace orvella
