#pragma once

#include "account/APIError.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace orvella {

class APIClient;
class Clock;
class KeychainStore;

// Keeps the access token fresh: ahead of its expiry, and on demand after a
// 401. Concurrent demands share one call to "/auth/refresh". Everything runs
// on the main thread, so the check of `inFlight` and its assignment cannot
// interleave with another caller.
class TokenRefresher
{
public:
    TokenRefresher(APIClient &api, KeychainStore &keychain, const Clock &clock);
    ~TokenRefresher();

    // Refreshes when the stored access token expires within 12 hours.
    QCoro::Task<APIStatus> refreshIfNeeded();
    // A forced refresh; joins the one that is running, if any.
    QCoro::Task<APIStatus> refresh();

    // The "exp" claim of a JSON Web Token, when it has one.
    static std::optional<QDateTime> accessTokenExpiry(const QString &token);

    static QString keychainFailureText();

private:
    struct Flight
    {
        bool done = false;
        APIStatus outcome;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct FlightAwaiter
    {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.push_back(waiter); }
        APIStatus await_resume() const { return flight->outcome; }
    };

    QCoro::Task<APIStatus> performRefresh();

    APIClient &api;
    KeychainStore &keychain;
    const Clock &clock;
    std::shared_ptr<Flight> inFlight;
};

} // namespace orvella
