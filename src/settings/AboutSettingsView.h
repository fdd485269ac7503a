#pragma once

#include "settings/ApplicationInfo.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPane.h"

#include <QDateTime>

class QLabel;
class QPushButton;

namespace orvella {

class ToggleSwitch;

// The program's icon, name and version, the software update options with a
// check on demand, the operating system, and the rights notice. The update
// switches write straight into the updater's settings and show them afresh
// whenever they or the updater's readiness change.
class AboutSettingsView : public SettingsPane
{
    Q_OBJECT
public:
    AboutSettingsView(const SettingsContext &context, const ApplicationInfo &info, QWidget *parent = nullptr);

    // "Last checked " and the date and time, short, in the user's language.
    static QString lastCheckedText(const QDateTime &date, const QLocale &locale);

    QLabel *nameLabel() const { return name; }
    QLabel *versionLabel() const { return version; }
    ToggleSwitch *automaticChecksSwitch() const { return automaticChecks; }
    ToggleSwitch *automaticDownloadsSwitch() const { return automaticDownloads; }
    QPushButton *checkButton() const { return check; }
    QLabel *lastCheckedLabel() const { return lastChecked; }
    QLabel *systemNameLabel() const { return systemName; }
    QLabel *systemVersionLabel() const { return systemVersion; }
    // Null when the build has no notice.
    QLabel *noticeLabel() const { return notice; }

private:
    void refresh();

    SettingsContext context;
    QLabel *name;
    QLabel *version;
    ToggleSwitch *automaticChecks;
    ToggleSwitch *automaticDownloads;
    QPushButton *check;
    QLabel *lastChecked;
    QLabel *systemName;
    QLabel *systemVersion;
    QLabel *notice = nullptr;
};

} // namespace orvella
