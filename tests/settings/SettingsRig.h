#pragma once

#include "config/AppState.h"
#include "config/ConfigStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeLockScreenSystem.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/FakeWorkspace.h"
#include "playback/ThumbnailCache.h"
#include "playback/WallpaperAppearanceTrigger.h"
#include "rotation/RotationTrigger.h"
#include "settings/SettingsContext.h"
#include "sync/LockScreenSync.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace orvella {

// The settings panes over a real store in a temporary home, with fakes for
// the displays and the panels; ~/LiveWallpapers is the default folder.
struct SettingsRig
{
    FakePaths paths;
    FakeClock clock;
    FakeDisplays displays;
    FakeFileDialogs dialogs;
    FakeWorkspace workspace;
    FakeLockScreenSystem lockScreenSystem;
    FakeProcessRunner runner;
    ConfigStore store{paths.appDataDir()};
    ThumbnailCache thumbnails{paths};
    LockScreenSync lockScreen{lockScreenSystem, runner, store, paths, clock};
    RotationTrigger rotationTrigger;
    WallpaperAppearanceTrigger appearanceTrigger;
    QString folder = paths.homeDir() + QStringLiteral("/LiveWallpapers");
    std::unique_ptr<AppState> state;
    QSignalSpy forcedTicks{&rotationTrigger, &RotationTrigger::forceTickRequested};

    explicit SettingsRig(int videoCount, const std::function<void(PlaylistConfig &)> &configure = {})
    {
        QDir().mkpath(folder);
        for (int i = 0; i < videoCount; ++i) {
            QFile file(folder + QStringLiteral("/clip%1.mp4").arg(i + 1));
            file.open(QIODevice::WriteOnly);
        }
        store.update([&](PlaylistConfig &c) {
            c.folderPath = folder;
            c.lastAdvanced = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
            if (configure)
                configure(c);
        });
        state = std::make_unique<AppState>(AppState::Services{store, displays, dialogs, workspace, thumbnails, lockScreen,
                                                               rotationTrigger, appearanceTrigger, clock});
        forcedTicks.clear();
    }
    ~SettingsRig()
    {
        state->waitForCopies();
        thumbnails.waitForWork();
    }

    SettingsContext context() { return SettingsContext{*state, store, rotationTrigger, dialogs}; }

    // config.json as written.
    QJsonObject document() const
    {
        QFile file(store.fileURL());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QJsonObject perScreen() const { return document().value(QStringLiteral("perScreen")).toObject(); }
};

} // namespace orvella
