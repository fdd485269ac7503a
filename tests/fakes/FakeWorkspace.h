#pragma once

#include "platform/Workspace.h"

#include <QFile>
#include <QStringList>

namespace orvella {

// A trash that deletes (or refuses) and a file manager that only remembers.
class FakeWorkspace final : public Workspace
{
public:
    bool moveToTrash(const QString &path) override
    {
        trashed.append(path);
        return !refuseTrash && QFile::remove(path);
    }
    void revealInFileManager(const QString &path) override { revealed.append(path); }

    bool refuseTrash = false;
    QStringList trashed;
    QStringList revealed;
};

} // namespace orvella
