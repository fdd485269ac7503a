#include "breaks/panels/BreakOverlayView.h"

#include "breaks/DurationText.h"
#include "platform/Clock.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvella {
namespace {

constexpr int ringSize = 260;
constexpr qreal ringLineWidth = 10;
constexpr qreal cornerRadius = 12;
constexpr int tipMaxWidth = 640;

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor secondaryLabel(const QPalette &palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.55);
}

// The ring: a faint full track, the remaining share of the break as an arc
// from twelve o'clock in the accent colour, and the remaining whole seconds.
class CountdownRing final : public QWidget
{
public:
    CountdownRing(BreakOverlayModel &model, const Clock &clock, QWidget *parent)
        : QWidget(parent)
        , model(model)
        , clock(clock)
    {
        setObjectName(QStringLiteral("ring"));
        setFixedSize(ringSize, ringSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = ringLineWidth / 2;
        const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

        painter.setPen(QPen(withAlpha(secondaryLabel(palette()), 0.2), ringLineWidth));
        painter.drawEllipse(circle);

        const double remaining =
            1.0 - BreakOverlayView::progress(model.startTime, model.duration, clock.now());
        if (remaining > 0) {
            QPen arc(model.accentColor(), ringLineWidth, Qt::SolidLine, Qt::RoundCap);
            painter.setPen(arc);
            // Qt angles run counter-clockwise from three o'clock in 1/16 degree;
            // a negative span runs clockwise from twelve.
            painter.drawArc(circle, 90 * 16, -int(std::lround(remaining * 360.0 * 16.0)));
        }

        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(systemFont(68, QFont::Thin));
        drawTabular(painter, clockText(model.remainingSeconds()));
    }

private:
    // Every digit gets the same cell, so the numeral keeps its width and
    // does not jitter as it counts down, whatever the font's own figures.
    void drawTabular(QPainter &painter, const QString &text)
    {
        const QFontMetricsF metrics(painter.font());
        qreal cell = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
        auto widthOf = [&](QChar c) { return c.isDigit() ? cell : metrics.horizontalAdvance(c); };
        qreal total = 0;
        for (const QChar c : text)
            total += widthOf(c);
        qreal x = (width() - total) / 2;
        const qreal baseline = (height() + metrics.capHeight()) / 2;
        for (const QChar c : text) {
            const qreal w = widthOf(c);
            painter.drawText(QPointF(x + (w - metrics.horizontalAdvance(c)) / 2, baseline), QString(c));
            x += w;
        }
    }

    BreakOverlayModel &model;
    const Clock &clock;
};

// A bordered button tinted with the accent colour, at the large control size.
// It never takes keyboard focus, so keys typed as a break begins cannot press it.
class TintedButton final : public QPushButton
{
public:
    TintedButton(const QString &text, QWidget *parent)
        : QPushButton(text, parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAutoDefault(false);
        setCursor(Qt::PointingHandCursor);
        setFont(systemFont(17, QFont::Medium));
        setAttribute(Qt::WA_Hover);
    }

    void setTint(const QColor &color)
    {
        tint = color;
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {std::max(120, metrics.horizontalAdvance(text()) + 48), 40};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        qreal fill = 0.18;
        if (isDown())
            fill = 0.34;
        else if (underMouse())
            fill = 0.26;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(tint, fill));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setPen(tint);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor tint;
};

} // namespace

BreakOverlayView::BreakOverlayView(BreakOverlayModel &model, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , model(model)
    , clock(clock)
{
    setFocusPolicy(Qt::NoFocus);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(systemFont(34, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);

    ring = new CountdownRing(model, clock, this);

    tipLabel = new QLabel(this);
    tipLabel->setObjectName(QStringLiteral("tip"));
    tipLabel->setFont(systemFont(26, QFont::Medium));
    tipLabel->setAlignment(Qt::AlignCenter);
    tipLabel->setWordWrap(true);

    auto *button = new TintedButton(tr("Skip"), this);
    button->setObjectName(QStringLiteral("skip"));
    skip = button;
    connect(skip, &QPushButton::clicked, this, [this] {
        // Copied: the action may end the break and with it this view.
        const auto action = this->model.onSkip;
        if (action)
            action();
    });

    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(28);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->addStretch(1);
    stack->addWidget(title, 0, Qt::AlignHCenter);
    stack->addWidget(ring, 0, Qt::AlignHCenter);
    stack->addWidget(tipLabel, 0, Qt::AlignHCenter);
    stack->addWidget(skip, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer, &QTimer::timeout, this, &BreakOverlayView::nextFrame);
    connect(&model, &BreakOverlayModel::changed, this, &BreakOverlayView::refresh);
    refresh();
}

double BreakOverlayView::progress(const QDateTime &startTime, double duration, const QDateTime &now)
{
    if (duration <= 0 || !startTime.isValid())
        return 0;
    const double elapsed = double(startTime.msecsTo(now)) / 1000.0;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

QColor BreakOverlayView::surfaceColor(OverlayMaterial material, bool dark, bool translucent)
{
    // Thicker materials let less of the desktop through; the bar material is
    // a slightly different grey, as toolbars are.
    QColor tint = dark ? QColor(30, 30, 32) : QColor(246, 246, 248);
    qreal opacity = 0.72;
    switch (material) {
    case OverlayMaterial::ultraThin:
        opacity = 0.45;
        break;
    case OverlayMaterial::regular:
        opacity = 0.72;
        break;
    case OverlayMaterial::thick:
        opacity = 0.88;
        break;
    case OverlayMaterial::chrome:
        tint = dark ? QColor(50, 50, 56) : QColor(232, 232, 236);
        opacity = 0.80;
        break;
    }
    if (translucent)
        return withAlpha(tint, opacity);
    // Without a compositor: the same surface as if laid over a neutral grey.
    const QColor backdrop(110, 110, 110);
    auto mix = [&](int over, int under) { return int(std::lround(over * opacity + under * (1 - opacity))); };
    return QColor(mix(tint.red(), backdrop.red()), mix(tint.green(), backdrop.green()),
                  mix(tint.blue(), backdrop.blue()));
}

bool BreakOverlayView::isDark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void BreakOverlayView::setTranslucent(bool value)
{
    translucent = value;
    update();
}

void BreakOverlayView::refresh()
{
    title->setText(model.kind() == BreakKind::long_ ? tr("Long Break") : tr("Mini Break"));
    tipLabel->setText(model.tip());
    QPalette tipPalette = tipLabel->palette();
    tipPalette.setColor(QPalette::WindowText, secondaryLabel(palette()));
    tipLabel->setPalette(tipPalette);
    static_cast<TintedButton *>(skip)->setTint(model.accentColor());
    if (isVisible() && model.duration > 0) {
        frameTimer.setInterval(frameInterval());
        if (!frameTimer.isActive())
            frameTimer.start();
    }
    // The numeral changes every second: repaint the ring alone, and the
    // whole card only when its surface changes.
    ring->update();
    if (paintedMaterial != model.material()) {
        paintedMaterial = model.material();
        update();
    }
}

int BreakOverlayView::frameInterval() const
{
    int interval = 16;
    if (const QScreen *shown = screen(); shown && shown->refreshRate() > 1)
        interval = std::clamp(int(std::lround(1000.0 / shown->refreshRate())), 8, 100);
    // A frame only where the arc's end has moved by about half a pixel: the
    // ring of a long break looks just as smooth at a few frames a second,
    // at a fraction of the cost.
    const double circumference = M_PI * (ringSize - ringLineWidth);
    if (model.duration > 0)
        interval = std::max(interval, int(std::min(250.0, model.duration * 1000.0 / (circumference * 2))));
    return interval;
}

void BreakOverlayView::nextFrame()
{
    ring->update();
    if (progress(model.startTime, model.duration, clock.now()) >= 1.0 || model.duration <= 0)
        frameTimer.stop();
}

void BreakOverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, surfaceColor(model.material(), isDark(), translucent));
    // A hairline edge keeps the card apart from a desktop of the same shade.
    painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void BreakOverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    tipLabel->setFixedWidth(std::max(0, std::min(tipMaxWidth, width() - 48)));
}

void BreakOverlayView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    frameTimer.setInterval(frameInterval());
    if (model.duration > 0)
        frameTimer.start();
}

void BreakOverlayView::hideEvent(QHideEvent *event)
{
    frameTimer.stop();
    QWidget::hideEvent(event);
}

void BreakOverlayView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refresh();
        update();
    }
}

} // namespace orvella
