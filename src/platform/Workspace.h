#pragma once

#include <QString>

namespace orvella {

// What the desktop's file manager does for a file: put it in the trash and
// show it to the user.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Moves the file to the user's trash, where it can be restored from;
    // false when it could not.
    virtual bool moveToTrash(const QString &path) = 0;

    // Shows the file selected in the file manager, or at least opens the
    // folder that holds it. Returns at once.
    virtual void revealInFileManager(const QString &path) = 0;
};

} // namespace orvella
