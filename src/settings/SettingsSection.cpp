/*
 * Builds a titled group: a header row with a tinted badge and a bold title, then a box whose
 * vertical layout takes the controls passed to addWidget and addLayout. Badge and Box are private
 * widgets that paint themselves. The badge is a vertical gradient of the tint under a white
 * symbol, and the box is a rounded, translucent wash of the text colour. color maps each tint to a
 * fixed colour.
 */
#include "settings/SettingsSection.h"

#include "settings/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvella {
namespace {

class Badge : public QWidget
{
public:
    Badge(QString symbol, QColor tint, QWidget *parent)
        : QWidget(parent)
        , symbol(std::move(symbol))
        , tint(std::move(tint))
    {
        // A fixed 22-pixel square, so the 14-pixel glyph sits 4 pixels in from each side.
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, height());
        // The gradient runs from the tint lightened to 125% at the top to the plain tint at the
        // bottom.
        gradient.setColorAt(0, tint.lighter(125));
        gradient.setColorAt(1, tint);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, gradient);
        // The glyph at about the size of a 12-point symbol.
        SymbolIcon::paint(painter, symbol, QRectF(4, 4, 14, 14), Qt::white);
    }

private:
    QString symbol;
    QColor tint;
};

class Box : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint wash of the text colour, so the box reads on light and dark alike.
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlphaF(0.06);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, wash);
    }
};

} // namespace

QColor SettingsSection::color(Tint tint)
{
    switch (tint) {
    case Tint::blue: return QColor(0x0a, 0x84, 0xff);
    case Tint::orange: return QColor(0xff, 0x95, 0x00);
    case Tint::green: return QColor(0x30, 0xb8, 0x4f);
    case Tint::purple: return QColor(0xaf, 0x52, 0xde);
    case Tint::red: return QColor(0xff, 0x3b, 0x30);
    case Tint::pink: return QColor(0xff, 0x2d, 0x55);
    case Tint::teal: return QColor(0x30, 0xb0, 0xc7);
    case Tint::indigo: return QColor(0x58, 0x56, 0xd6);
    case Tint::yellow: return QColor(0xff, 0xcc, 0x00);
    case Tint::gray: return QColor(0x8e, 0x8e, 0x93);
    case Tint::cyan: return QColor(0x32, 0xad, 0xe6);
    // Black on a dark window would vanish: a near-black that still reads on both.
    case Tint::black: return QColor(0x3a, 0x3a, 0x3c);
    }
    // Reached only if the tint holds a value outside the enumerators; it falls back to the gray
    // tint.
    return QColor(0x8e, 0x8e, 0x93);
}

SettingsSection::SettingsSection(const QString &title, const QString &systemImage, Tint tint, QWidget *parent)
    : QWidget(parent)
    , symbol(systemImage)
{
    auto *outer = new QVBoxLayout(this);
    // Header and box are stacked 10 pixels apart with no outer margins, so the pane's own spacing
    // sets the gap between sections.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    badgeWidget = new Badge(systemImage, color(tint), this);
    titleLabel = new QLabel(title, this);
    QFont headline = titleLabel->font();
    headline.setBold(true);
    titleLabel->setFont(headline);
    header->addWidget(badgeWidget, 0, Qt::AlignVCenter);
    header->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch keeps the badge and title together at the leading edge.
    header->addStretch(1);
    outer->addLayout(header);

    boxWidget = new Box(this);
    content = new QVBoxLayout(boxWidget);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(10);
    content->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    outer->addWidget(boxWidget);
}

void SettingsSection::addWidget(QWidget *widget)
{
    content->addWidget(widget);
}

void SettingsSection::addLayout(QLayout *layout)
{
    content->addLayout(layout);
}

QString SettingsSection::title() const
{
    // The title is read back from the label, so it is the text passed to the constructor.
    return titleLabel->text();
}

} // namespace orvella
