/*
 * Builds the Advanced pane from five sections and wires each control to the shared state, user
 * defaults, login item or sync services held in the context. The constructor hooks the state's
 * appearance and wallpaper sync signals to refresh, which copies stored values back into the
 * controls. While refresh sets the switches, their signals are blocked, so no handler runs. The
 * login item switch is read back from the system after each change, on show and on window
 * activation. Each restore button starts a restore and stays disabled until that restore's
 * callback runs.
 */
#include "settings/AdvancedSettingsView.h"

#include "account/DeviceIdentity.h"
#include "account/TelemetryReporter.h"
#include "config/AppState.h"
#include "platform/UserDefaults.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"
#include "settings/ToggleSwitch.h"
#include "shell/LaunchAtLogin.h"
#include "sync/LockScreenSync.h"
#include "sync/PosterSync.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvella {

namespace {

// The preference the heartbeat reads before every send.
QString shareUsageStatsKey()
{
    // The toggle handler and refresh both use this one key, so they write and read the same
    // preference.
    return QStringLiteral("shareUsageStats");
}

// Both pickers get the same three options in the same order; each option carries its AppAppearance
// value, which the handlers turn back from the int they receive.
void addThemes(LabeledSegmentedPicker *picker)
{
    picker->addOption(AdvancedSettingsView::tr("System"), AppAppearance::system);
    picker->addOption(AdvancedSettingsView::tr("Light"), AppAppearance::light);
    picker->addOption(AdvancedSettingsView::tr("Dark"), AppAppearance::dark);
}

QPushButton *captionButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    QFont caption = button->font();
    // Scales the button's own font to 85 percent, so a 13 pt font becomes 11.05 pt.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    button->setFont(caption);
    return button;
}

} // namespace

AdvancedSettingsView::AdvancedSettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
{
    AppState &state = context.state;
    const QString system = context.deviceIdentity.osName();

    auto *appearance = new SettingsSection(tr("Appearance"), QStringLiteral("circle.lefthalf.filled"),
                                           SettingsSection::Tint::black, this);
    appTheme = new LabeledSegmentedPicker(tr("App Theme"), appearance);
    addThemes(appTheme);
    appearance->addWidget(appTheme);
    appearance->addWidget(new SettingsCaption(
        tr("Controls Orvella's own windows. System follows your computer's Light/Dark setting."), appearance));
    wallpaperTheme = new LabeledSegmentedPicker(tr("Wallpaper Theme"), appearance);
    addThemes(wallpaperTheme);
    appearance->addWidget(wallpaperTheme);
    appearance->addWidget(new SettingsCaption(
        tr("Controls the dim treatment on your desktop video. Can be set independently of App Theme above."),
        appearance));
    connect(appTheme, &LabeledSegmentedPicker::selectionChanged, this, [this](int value) {
        // Stores the mode, then calls appearanceModeChanged so that whatever follows that trigger
        // takes up the new mode.
        context.state.setAppearanceMode(AppAppearance(value));
        context.state.appearanceModeChanged();
    });
    // The wallpaper windows take the theme at once, through the trigger.
    connect(wallpaperTheme, &LabeledSegmentedPicker::selectionChanged, this, [this](int value) {
        context.state.setWallpaperAppearanceMode(AppAppearance(value));
        context.state.wallpaperAppearanceModeChanged();
    });
    addWidget(appearance);

    auto *privacy = new SettingsSection(tr("Privacy"), QStringLiteral("hand.raised"), SettingsSection::Tint::green, this);
    usageStatistics = new ToggleSwitch(tr("Share anonymous usage statistics"), privacy);
    privacy->addWidget(usageStatistics);
    // With an empty system name, the caption says "operating system" instead of naming the system
    // through %1.
    privacy->addWidget(new SettingsCaption(
        system.isEmpty()
            ? tr("Sends a random device ID, Orvella version, operating system version and CPU type once a day so we "
                 "can see which versions are in use. No videos, file names or personal details are sent.")
            : tr("Sends a random device ID, Orvella version, %1 version and CPU type once a day so we can see which "
                 "versions are in use. No videos, file names or personal details are sent.")
                  .arg(system),
        privacy));
    // Turning it off needs nothing more: the reporter reads the preference before every send.
    connect(usageStatistics, &ToggleSwitch::toggled, this, [this](bool on) {
        // The preference is written first, so the heartbeat sent on switching on already finds
        // sharing allowed.
        context.userDefaults.setValue(shareUsageStatsKey(), on);
        if (on)
            context.telemetryReporter.sendHeartbeat();
    });
    addWidget(privacy);

    auto *startup = new SettingsSection(tr("Startup"), QStringLiteral("power"), SettingsSection::Tint::gray, this);
    launchAtLogin = new ToggleSwitch(tr("Launch Orvella at Login"), startup);
    startup->addWidget(launchAtLogin);
    startup->addWidget(new SettingsCaption(tr("Automatically starts Orvella when you log in to your computer."), startup));
    // The switch then shows what the system made of it, not what was asked.
    connect(launchAtLogin, &ToggleSwitch::toggled, this, [this](bool on) {
        context.launchAtLogin.setEnabled(on);
        showLoginItem();
    });
    addWidget(startup);

    auto *desktop = new SettingsSection(tr("Desktop Wallpaper Sync"), QStringLiteral("photo.on.rectangle"),
                                        SettingsSection::Tint::teal, this);
    posterSync = new ToggleSwitch(tr("Match system wallpaper to playlist"), desktop);
    desktop->addWidget(posterSync);
    // Starts empty; refresh fills it from the state's poster sync status.
    posterStatus = new SettingsCaption({}, desktop);
    desktop->addWidget(posterStatus);
    desktop->addWidget(new SettingsCaption(
        tr("Keeps your system wallpaper in sync with the current video. Your original wallpaper is backed up "
           "automatically."),
        desktop));
    restoreWallpaper = captionButton(tr("Restore Original Wallpaper"), desktop);
    // Left alignment in the section's inner layout keeps the button at its own width instead of
    // stretching it across the row.
    desktop->contentLayout()->addWidget(restoreWallpaper, 0, Qt::AlignLeft);
    connect(posterSync, &ToggleSwitch::toggled, this, [this](bool on) {
        // Same pattern as the theme pickers: store the flag, then call the trigger so the sync
        // reacts.
        context.state.setPosterSyncEnabled(on);
        context.state.posterSyncChanged();
    });
    connect(restoreWallpaper, &QPushButton::clicked, this, &AdvancedSettingsView::restoreOriginalWallpaper);
    addWidget(desktop);

    auto *lock = new SettingsSection(tr("Lock Screen"), QStringLiteral("lock.display"), SettingsSection::Tint::indigo,
                                     this);
    lockScreen = new ToggleSwitch(tr("Sync playlist to lock screen"), lock);
    lock->addWidget(lockScreen);
    // Starts empty; refresh fills it from the state's lock screen status.
    lockStatus = new SettingsCaption({}, lock);
    lock->addWidget(lockStatus);
    lock->addWidget(new SettingsCaption(
        tr("Experimental \u2014 may stop working after an update of your desktop. Requires a lock screen that shows "
           "a picture; the line above says what yours shows."),
        lock));
    restoreLockScreen = captionButton(tr("Restore Original Lock Screen"), lock);
    lock->contentLayout()->addWidget(restoreLockScreen, 0, Qt::AlignLeft);
    connect(lockScreen, &ToggleSwitch::toggled, this, [this](bool on) {
        context.state.setLockScreenEnabled(on);
        context.state.lockScreenSyncChanged();
    });
    connect(restoreLockScreen, &QPushButton::clicked, this, &AdvancedSettingsView::restoreOriginalLockScreen);
    addWidget(lock);

    // Either signal rereads every control; the call below fills them once from the stored values
    // before the pane is shown.
    connect(&state, &AppState::appearanceChanged, this, &AdvancedSettingsView::refresh);
    connect(&state, &AppState::wallpaperSyncChanged, this, &AdvancedSettingsView::refresh);
    refresh();
}

void AdvancedSettingsView::refresh()
{
    const AppState &state = context.state;
    appTheme->setSelection(state.appearanceMode());
    wallpaperTheme->setSelection(state.wallpaperAppearanceMode());
    {
        // Blocks toggled on these three switches while they are set, so refreshing does not write
        // the preference, send a heartbeat or start or stop a sync.
        const QSignalBlocker a(usageStatistics), b(posterSync), c(lockScreen);
        // Absent reads as shared, as the launch registers it.
        const QVariant share = context.userDefaults.value(shareUsageStatsKey());
        // No stored value gives checked, a stored false gives unchecked, and a stored true gives
        // checked.
        usageStatistics->setChecked(!share.isValid() || share.toBool());
        posterSync->setChecked(state.posterSyncEnabled());
        lockScreen->setChecked(state.lockScreenEnabled());
    }
    posterStatus->setText(state.posterSyncStatus());
    lockStatus->setText(state.lockScreenStatus());
    // The login item comes from the system, not from AppState, so each refresh reads it afresh.
    showLoginItem();
}

void AdvancedSettingsView::showEvent(QShowEvent *event)
{
    SettingsPane::showEvent(event);
    showLoginItem();
}

void AdvancedSettingsView::changeEvent(QEvent *event)
{
    SettingsPane::changeEvent(event);
    // Only gaining activation rereads the item; losing it does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showLoginItem();
}

void AdvancedSettingsView::showLoginItem()
{
    // Blocked so that setting the switch does not run its handler, which would call setEnabled
    // again with the same value.
    const QSignalBlocker blocker(launchAtLogin);
    launchAtLogin->setChecked(context.launchAtLogin.isEnabled());
}

void AdvancedSettingsView::restoreOriginalWallpaper()
{
    // Each desktop's tool may take its time: the status says how it went once it has.
    restoreWallpaper->setEnabled(false);
    // The callback can run after the pane or the state is destroyed; each guarded pointer is then
    // null, and only the objects still alive are touched.
    QPointer<AppState> state(&context.state);
    QPointer<AdvancedSettingsView> self(this);
    // The result goes into the state's status text, and the button is enabled again once the
    // callback has run.
    context.posterSync.restoreOriginalsInBackground([state, self](bool restored) {
        if (state)
            state->setPosterSyncStatus(PosterSync::restoreStatusText(restored));
        if (self)
            self->restoreWallpaper->setEnabled(true);
    });
}

void AdvancedSettingsView::restoreOriginalLockScreen()
{
    restoreLockScreen->setEnabled(false);
    QPointer<AppState> state(&context.state);
    QPointer<AdvancedSettingsView> self(this);
    // The sync is taken by reference into the callback for its status text, so it has to exist
    // until that callback runs.
    LockScreenSync &sync = context.lockScreenSync;
    sync.restore([state, self, &sync](bool restored) {
        if (state)
            state->setLockScreenStatus(sync.restoreStatusText(restored));
        if (self)
            self->restoreLockScreen->setEnabled(true);
    });
}

} // namespace orvella
