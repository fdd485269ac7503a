#pragma once

#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

class QLabel;
class QPushButton;

namespace orvella {

class LabeledSegmentedPicker;
class ToggleSwitch;

// The themes of Orvella's windows and of the wallpaper, the usage statistics
// opt-in, the login item, and the two system picture syncs with their status
// lines and restore buttons. Controls show what is stored without running a
// handler; only what the user changes afterwards saves or acts.
class AdvancedSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    explicit AdvancedSettingsView(const SettingsContext &context, QWidget *parent = nullptr);

    LabeledSegmentedPicker *appThemePicker() const { return appTheme; }
    LabeledSegmentedPicker *wallpaperThemePicker() const { return wallpaperTheme; }
    ToggleSwitch *usageStatisticsSwitch() const { return usageStatistics; }
    ToggleSwitch *launchAtLoginSwitch() const { return launchAtLogin; }
    ToggleSwitch *posterSyncSwitch() const { return posterSync; }
    QLabel *posterSyncStatusLabel() const { return posterStatus; }
    QPushButton *restoreWallpaperButton() const { return restoreWallpaper; }
    ToggleSwitch *lockScreenSwitch() const { return lockScreen; }
    QLabel *lockScreenStatusLabel() const { return lockStatus; }
    QPushButton *restoreLockScreenButton() const { return restoreLockScreen; }

protected:
    // The login item can change outside Orvella (or from the tray) while the
    // window stays open: it is read again whenever the pane shows or its
    // window comes to the front.
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void showLoginItem();
    void restoreOriginalWallpaper();
    void restoreOriginalLockScreen();

    SettingsContext context;
    LabeledSegmentedPicker *appTheme;
    LabeledSegmentedPicker *wallpaperTheme;
    ToggleSwitch *usageStatistics;
    ToggleSwitch *launchAtLogin;
    ToggleSwitch *posterSync;
    QLabel *posterStatus;
    QPushButton *restoreWallpaper;
    ToggleSwitch *lockScreen;
    QLabel *lockStatus;
    QPushButton *restoreLockScreen;
};

} // namespace orvella
