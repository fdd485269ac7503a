#pragma once

#include "platform/FileDialogs.h"

namespace orvella {

// Answers the open panels with what the test put in place; remembers what was asked.
class FakeFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> chooseFolder(const QString &startFolder) override
    {
        folderStarts.append(startFolder);
        return folderAnswer;
    }
    QStringList chooseFiles(const QStringList &extensions) override
    {
        fileExtensions.append(extensions);
        return filesAnswer;
    }

    std::optional<QString> folderAnswer; // nothing: cancelled
    QStringList filesAnswer;             // empty: cancelled
    QStringList folderStarts;
    QList<QStringList> fileExtensions;
};

} // namespace orvella
