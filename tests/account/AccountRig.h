/*
 * A test fixture that wires an APIClient, its TokenRefresher and a KeychainStore over an in-memory
 * credential store to a FakeBackend listening locally. Members are constructed in declaration
 * order. So the backend is listening before the client reads its base URL, and the credential
 * store exists before the keychain wraps it. Helpers read and write credential items under one
 * fixed key prefix. send blocks on the client's coroutine so tests can call it as a plain
 * function.
 */
#pragma once

#include "account/APIClient.h"
#include "account/KeychainStore.h"
#include "account/TokenRefresher.h"
#include "fakes/FakeBackend.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeCredentialStore.h"
#include "fakes/FakeUserDefaults.h"

#include <QtTest>

#include <chrono>

namespace orvella {

// A client, its refresher and an in-memory credential store against a real
// local backend. Time-outs are short so that failures come quickly.
struct AccountRig
{
    // The listen result is kept in started and never checked here, so a backend that fails to
    // listen does not stop construction.
    explicit AccountRig(std::chrono::milliseconds idleTimeout = std::chrono::milliseconds(400),
                        std::chrono::milliseconds resendDelay = std::chrono::milliseconds(150))
        : started(backend.listen())
        , clock(QDateTime::currentDateTimeUtc())
        , keychain(credentials)
        , api(APIClient::Options{backend.baseUrl(), idleTimeout, resendDelay}, identity(), keychain)
        , refresher(api, keychain, clock)
    {
        // The refresher is attached only after both objects exist, because the refresher itself is
        // built from the client.
        api.setTokenRefresher(&refresher);
    }

    // A fixed identity whose fields the request-frame test expects back, one per header.
    static ClientIdentity identity()
    {
        return {QStringLiteral("645e4c80-7b1c-5ba8-8475-f35152777f99"), QStringLiteral("Ada\u2019s Workstation"),
                QStringLiteral("Debian GNU/Linux"), QStringLiteral("12.0"), QStringLiteral("0.1.0"),
                QStringLiteral("7")};
    }

    QByteArray stored(const char *account) const
    {
        // An item is keyed by the prefix plus the account name. A missing item reads as an empty
        // array.
        return credentials.items.value(QStringLiteral("com.halvbrook.orvella/") + QLatin1String(account));
    }
    bool has(const char *account) const
    {
        return credentials.items.contains(QStringLiteral("com.halvbrook.orvella/") + QLatin1String(account));
    }
    void store(const char *account, const QString &value)
    {
        credentials.items.insert(QStringLiteral("com.halvbrook.orvella/") + QLatin1String(account), value.toUtf8());
    }
    // A token pair the backend accepts, stored as a sign-in would.
    void signIn()
    {
        // The tokens come from the backend, so it will accept them. They are written straight into
        // the store without going through the client.
        const auto [access, refresh] = backend.issueTokens();
        store("session-token", access);
        store("refresh-token", refresh);
    }

    APIResult<QByteArray> send(HttpMethod method, const QString &path, std::optional<QByteArray> body = {},
                               bool requiresAuth = false)
    {
        // Waits for the coroutine while running an event loop, so the same-thread backend can
        // answer during the wait.
        return QCoro::waitFor(api.send(method, path, std::move(body), requiresAuth));
    }

    FakeBackend backend;
    bool started;
    FakeClock clock;
    FakeCredentialStore credentials;
    KeychainStore keychain;
    APIClient api;
    TokenRefresher refresher;
};

} // namespace orvella
