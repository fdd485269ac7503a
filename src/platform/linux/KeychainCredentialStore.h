#pragma once

#include "platform/CredentialStore.h"

namespace orvella {

// Secrets in the desktop's Secret Service (gnome-keyring, KWallet, ...)
// through QtKeychain. QtKeychain runs its jobs one at a time, in order.
class KeychainCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) override;
    QCoro::Task<bool> write(QString service, QString account, QByteArray secret) override;
    QCoro::Task<> remove(QString service, QString account) override;
};

} // namespace orvella
