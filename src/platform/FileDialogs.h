#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvella {

// The desktop's open panels, shown modally: the call returns when the user
// has chosen or cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // One existing folder, the panel opened in `startFolder` (empty: wherever
    // the panel likes). Nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(const QString &startFolder) = 0;

    // One or more files whose names end in one of `extensions` (lower case,
    // without the dot; matched in any case), as absolute paths in the panel's
    // order. Empty when the user cancels.
    virtual QStringList chooseFiles(const QStringList &extensions) = 0;
};

} // namespace orvella
