#pragma once

#include <QString>

#include <optional>

namespace orvella {

// Where the system keeps what its lock screen shows, and which tools and
// processes look after it. An empty location, tool or process name means the
// system has no such thing; the lock screen sync then skips that step.
struct LockScreenLocations
{
    QString aerialsDirectory;        // folder of the video wallpapers the lock screen plays
    QString loginPictureRoot;        // folder whose per-user subfolder holds "lockscreen.png"
    QString userIdentifierTool;      // prints the user's generated identifier (dscl)
    QString killTool;                // ends processes by name (killall)
    QString processQueryTool;        // answers whether a process runs (pgrep)
    QString wallpaperAgentProcess;   // restarted by the system after it was ended
    QString aerialsExtensionProcess; // ended together with the agent
};

// What the desktop's lock screen shows besides an aerial video.
enum class LockScreenPicture {
    none,           // nothing Orvella can set (the login manager's own screen, or no lock screen)
    stillPicture,   // a still picture of its own, which can be set
    desktopPicture, // the desktop picture itself, kept in step by the desktop picture sync
};

// The lock screen of the running desktop.
class LockScreenSystem
{
public:
    virtual ~LockScreenSystem() = default;

    virtual LockScreenLocations locations() const = 0;

    virtual LockScreenPicture picture() const = 0;
    // Whether the desktop's lock screen shows a still picture that can be set.
    bool hasStillPicture() const { return picture() == LockScreenPicture::stillPicture; }
    // The picture (absolute path) the lock screen shows now, if known; empty
    // when it shows the desktop's default picture.
    virtual std::optional<QString> currentStillPicture() = 0;
    // Sets the lock screen picture (empty: the desktop's default); false
    // with a description on failure.
    virtual bool setStillPicture(const QString &imagePath, QString &error) = 0;
};

} // namespace orvella
