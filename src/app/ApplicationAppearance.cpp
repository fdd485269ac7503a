/*
 * Switches the application between the desktop's own style and palette and a forced Fusion light
 * or dark look. The desktop's look is saved the first time a forced mode is applied. Returning to
 * system restores it and then forgets it, so the next forced mode saves it afresh.
 */
#include "app/ApplicationAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <optional>

namespace orvella {
namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x1e, 0x1e, 0x1e);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xe8, 0xe8, 0xe8);
    const QColor disabled(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x40, 0x9c, 0xff));
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    // Fusion etches disabled text with the light colour: none on a dark palette.
    p.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    return p;
}

// The desktop's own style and palette, kept the first time either is forced,
// so that going back to the system setting while running restores them.
struct SystemLook
{
    QString styleName;
    QPalette palette;
};
std::optional<SystemLook> &systemLook()
{
    static std::optional<SystemLook> look;
    return look;
}

} // namespace

void applyApplicationAppearance(AppAppearance mode)
{
    std::optional<SystemLook> &original = systemLook();
    // Example: system → dark saves the desktop's style; dark → light keeps that saved copy rather
    // than Fusion; light → system restores it. Choosing system with nothing saved changes nothing.
    if (mode == AppAppearance::system) {
        if (original) {
            QApplication::setStyle(QStyleFactory::create(original->styleName));
            QApplication::setPalette(original->palette);
            original.reset();
        }
        return;
    }
    // Only the first forced mode records the look, so switching between light and dark never saves
    // Fusion as the system look.
    if (!original)
        original = SystemLook{QApplication::style()->name(), QApplication::palette()};
    switch (mode) {
    // Already handled above; this case only completes the switch.
    case AppAppearance::system:
        return;
    case AppAppearance::light:
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Light takes the Fusion style's own standard palette instead of a built one.
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    case AppAppearance::dark:
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        return;
    }
}

} // namespace orvella
