#pragma once

#include "platform/FileDialogs.h"

#include <QCoreApplication>

namespace orvella {

// The open panels as Qt Widgets file dialogs, which take the desktop's own
// panel where the platform theme offers one. They live here rather than in
// the platform library because that library does not link Qt Widgets.
class WidgetFileDialogs final : public FileDialogs
{
    Q_DECLARE_TR_FUNCTIONS(WidgetFileDialogs)
public:
    std::optional<QString> chooseFolder(const QString &startFolder) override;
    QStringList chooseFiles(const QStringList &extensions) override;

    // The name filter for `extensions`, lower and upper case, e.g. "Videos (*.mp4 *.MP4)".
    static QString nameFilter(const QString &label, const QStringList &extensions);
};

} // namespace orvella
