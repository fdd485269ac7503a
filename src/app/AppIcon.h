#pragma once

#include <QIcon>

namespace orvella {

// The application's icon: the icon theme's "orvella" (installed by the
// package), else the copy built into the program.
namespace AppIcon {

QIcon icon();

} // namespace AppIcon
} // namespace orvella
