#pragma once

#include <QString>

namespace orvella {

// Fixed locations of the application's own files.
class Paths
{
public:
    virtual ~Paths() = default;
    // The "Orvella" folder under the user's data folder; may not exist yet.
    virtual QString appDataDir() const = 0;
    // The user's home folder.
    virtual QString homeDir() const = 0;
};

} // namespace orvella
