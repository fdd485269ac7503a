#pragma once

class QMessageBox;

namespace orvella {

// Orvella's alerts: the message in bold over a readable width of explanation,
// with the application's icon. Call after the texts are set.
namespace AlertStyle {

void apply(QMessageBox &box);

} // namespace AlertStyle
} // namespace orvella
