/*
 * Builds the About pane, which has a header with the icon, name and version, and a Software Update
 * section. That section holds two toggles, a check button and a last-checked label. A Details
 * section shows the operating system, and a rights notice appears when one exists. The toggles and
 * the button write straight to the updater and its controller. The updater's settingsChanged
 * signal and the controller's canCheckForUpdatesChanged signal both lead back to refresh, which
 * redraws every update control from the current state.
 */
#include "settings/AboutSettingsView.h"

#include "account/DeviceIdentity.h"
#include "app/AppIcon.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"
#include "settings/ToggleSwitch.h"
#include "shell/Updater.h"
#include "shell/UpdaterController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSysInfo>
#include <QVBoxLayout>

namespace orvella {

namespace {

QFont scaled(QFont font, qreal factor, QFont::Weight weight = QFont::Normal)
{
    // Returns a copy with the point size multiplied: a 13-point font at 0.92 becomes 11.96 points.
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

QLabel *secondary(const QString &text, qreal factor, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(scaled(label->font(), factor));
    // The placeholder text role draws secondary lines dimmer than the main text.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

AboutSettingsView::AboutSettingsView(const SettingsContext &settingsContext, const ApplicationInfo &info,
                                     QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
{
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 8, 0, 0);
    headerColumn->setSpacing(12);
    auto *icon = new QLabel(header);
    // Rendering at the widget's device pixel ratio keeps the 96-point icon sharp on high-density
    // screens.
    icon->setPixmap(AppIcon::icon().pixmap(QSize(96, 96), devicePixelRatioF()));
    icon->setFixedSize(96, 96);
    icon->setScaledContents(true);
    headerColumn->addWidget(icon, 0, Qt::AlignHCenter);
    name = new QLabel(info.shownName(), header);
    name->setFont(scaled(name->font(), 1.3, QFont::DemiBold));
    headerColumn->addWidget(name, 0, Qt::AlignHCenter);
    version = secondary(tr("Version %1").arg(info.shownVersion()), 0.92, header);
    headerColumn->addWidget(version, 0, Qt::AlignHCenter);
    addWidget(header);

    auto *updates = new SettingsSection(tr("Software Update"), QStringLiteral("arrow.triangle.2.circlepath"),
                                        SettingsSection::Tint::blue, this);
    automaticChecks = new ToggleSwitch(tr("Automatically check for updates"), updates);
    automaticDownloads = new ToggleSwitch(tr("Automatically download and install updates"), updates);
    updates->addWidget(automaticChecks);
    updates->addWidget(automaticDownloads);
    auto *checkRow = new QHBoxLayout;
    check = new QPushButton(tr("Check for Updates\u2026"), updates);
    // Starts empty; refresh either fills it or hides it.
    lastChecked = secondary({}, 0.85, updates);
    checkRow->addWidget(check);
    checkRow->addWidget(lastChecked);
    checkRow->addStretch(1);
    updates->addLayout(checkRow);
    updates->addWidget(new SettingsCaption(
        tr("Orvella checks for new versions daily. With automatic install on, updates download in the background and "
           "apply when Orvella next quits or restarts; otherwise you're asked first."),
        updates));
    // This reference is used only to connect settingsChanged; the lambdas fetch the updater again
    // through the context each time they run.
    Updater &updater = context.updaterController.updater();
    connect(automaticChecks, &ToggleSwitch::toggled, this,
            [this](bool on) { context.updaterController.updater().setAutomaticallyChecksForUpdates(on); });
    connect(automaticDownloads, &ToggleSwitch::toggled, this,
            [this](bool on) { context.updaterController.updater().setAutomaticallyDownloadsUpdates(on); });
    connect(check, &QPushButton::clicked, this, [this] { context.updaterController.checkForUpdates(); });
    connect(&updater, &Updater::settingsChanged, this, &AboutSettingsView::refresh);
    connect(&context.updaterController, &UpdaterController::canCheckForUpdatesChanged, this,
            &AboutSettingsView::refresh);
    addWidget(updates);

    auto *details = new SettingsSection(tr("Details"), QStringLiteral("info.circle"), SettingsSection::Tint::gray, this);
    auto *systemRow = new QHBoxLayout;
    const QString osName = context.deviceIdentity.osName();
    // Falls back to a generic label when the device identity reports no name.
    systemName = secondary(osName.isEmpty() ? tr("Operating system") : osName, 0.92, details);
    // The kernel's version beside the system's, as a bug report wants both;
    // a system without a version of its own gives the kernel's.
    const QString kernel = QSysInfo::kernelVersion();
    const QString osVersion = context.deviceIdentity.osVersion();
    systemVersion = new QLabel(osName == QLatin1String("Linux") || kernel.isEmpty()
                                   ? tr("Version %1").arg(osVersion)
                                   : tr("Version %1 (kernel %2)").arg(osVersion, kernel),
                               details);
    systemVersion->setFont(scaled(systemVersion->font(), 0.92));
    systemVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    systemRow->addWidget(systemName);
    systemRow->addStretch(1);
    systemRow->addWidget(systemVersion);
    details->addLayout(systemRow);
    addWidget(details);

    // The notice label is created only for a non-empty notice, and refresh never touches it.
    if (!info.rightsNotice.isEmpty()) {
        notice = secondary(info.rightsNotice, 0.85, this);
        notice->setAlignment(Qt::AlignHCenter);
        notice->setWordWrap(true);
        addWidget(notice);
    }
    // Fills the toggles, the button and the label from the updater's current state.
    refresh();
}

QString AboutSettingsView::lastCheckedText(const QDateTime &date, const QLocale &locale)
{
    // The date and the time use the locale's short formats in local time, joined by a space.
    const QDateTime local = date.toLocalTime();
    return tr("Last checked %1").arg(locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                                     + locale.toString(local.time(), QLocale::ShortFormat));
}

void AboutSettingsView::refresh()
{
    const Updater &updater = context.updaterController.updater();
    const bool checks = updater.automaticallyChecksForUpdates();
    {
        // The blockers keep setChecked from emitting toggled, which would write the same value
        // back to the updater.
        const QSignalBlocker a(automaticChecks), b(automaticDownloads);
        automaticChecks->setChecked(checks);
        automaticDownloads->setChecked(updater.automaticallyDownloadsUpdates());
    }
    // Downloads follow the checks; their own value is kept while checks are off.
    automaticDownloads->setEnabled(checks);
    // The button is enabled only while the controller allows a check.
    check->setEnabled(context.updaterController.canCheckForUpdates());
    const std::optional<QDateTime> last = updater.lastUpdateCheckDate();
    // The label is hidden when no check has happened yet.
    lastChecked->setVisible(last.has_value());
    if (last)
        lastChecked->setText(lastCheckedText(*last, locale()));
}

} // namespace orvella
