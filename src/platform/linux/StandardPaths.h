#pragma once

#include "platform/Paths.h"

namespace orvella {

// ~/.local/share/Orvella (or $XDG_DATA_HOME/Orvella).
class StandardPaths final : public Paths
{
public:
    QString appDataDir() const override;
    QString homeDir() const override;
};

} // namespace orvella
