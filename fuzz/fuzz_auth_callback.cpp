// orvella:// URLs handed over by the browser, or by anyone. A sign-in is
// pending; the text "STATE" in the input stands for its state, so that the
// fuzzer also reaches the code exchange (against an address where nothing
// listens, which fails at once).
#include "account/APIClient.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "account/TokenRefresher.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeCredentialStore.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/FakeWebBrowser.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

using namespace orvella;

namespace {

struct Rig
{
    FakeClock clock;
    FakeCredentialStore credentials;
    KeychainStore keychain{credentials};
    FakeUserDefaults defaults;
    FakeWebBrowser browser;
    APIClient api{APIClient::Options{QUrl(QStringLiteral("http://127.0.0.1:9")), std::chrono::milliseconds(200),
                                     std::chrono::milliseconds(1)},
                  ClientIdentity{}, keychain};
    TokenRefresher refresher{api, keychain, clock};
    AuthManager auth{AuthManager::Services{api, refresher, keychain, defaults, clock, browser,
                                           QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("Fuzz")}};
};

QCoreApplication *application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QCoreApplication(*argc, *argv);
    setTraceSink([](const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Rig rig;
    rig.auth.startSignIn();
    if (!rig.auth.pending())
        return 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    text.replace(QStringLiteral("STATE"), rig.auth.pending()->state);
    QCoro::waitFor(rig.auth.handleCallback(QUrl(text)));
    // However the URL looked, no sign-in happened and nothing was stored.
    if (rig.auth.phase() == AuthPhase::signedIn || !rig.credentials.items.isEmpty())
        std::abort();
    return 0;
}
