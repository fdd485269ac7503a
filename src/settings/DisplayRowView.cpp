/*
 * Builds one display's row from two parts. The first is a header button whose mouse-transparent
 * labels show the name, a summary and the video count. The second is a foldable detail area of
 * pickers, a checkbox, a folder chooser and two sliders. Every control only re-emits the user's
 * choice as a typed signal; nothing here changes the record. setDisplay and setExpanded store the
 * new state and call refresh, which rewrites every label and control from the stored record and
 * the expanded flag.
 */
#include "settings/DisplayRowView.h"

#include "settings/ElidedLabel.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/PlaybackLabels.h"
#include "settings/SymbolIcon.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvella {
namespace {

// Returns a copy of the font at factor times its point size, e.g. 13 pt at 0.85 gives 11.05 pt. It
// is set bold or not as asked, so it also clears bold.
QFont scaled(QFont font, qreal factor, bool bold = false)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// The whole header is one button: a click anywhere on it, empty space
// included, folds the row. Its labels are children that let clicks through.
class HeaderButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

    // The header's size comes from its layout of labels rather than from the bare button.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
    }

protected:
    // Paints only a focus ring; the chevron and labels paint themselves as child widgets, so
    // without focus nothing is drawn here.
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

QPixmap chevronPixmap(bool expanded, const QColor &color, qreal devicePixelRatio)
{
    const int side = 10;
    // The pixmap is 10 logical pixels square but sized in device pixels, e.g. 20×20 at a ratio of
    // 2, so the chevron stays sharp on high-density screens.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (expanded) {
        // Rotating 90 degrees about the centre turns the right-pointing chevron downward for an
        // open row.
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(90);
        painter.translate(-side / 2.0, -side / 2.0);
    }
    SymbolIcon::paint(painter, QStringLiteral("chevron.right"), QRectF(0, 0, side, side), color);
    return pixmap;
}

} // namespace

DisplayRowView::DisplayRowView(const DisplayRowState &display, QWidget *parent)
    : QWidget(parent)
    , row(display)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    headerButton = new HeaderButton(this);
    headerButton->setFocusPolicy(Qt::TabFocus);
    headerButton->setCursor(Qt::PointingHandCursor);
    auto *headerRow = new QHBoxLayout(headerButton);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    chevron = new QLabel(headerButton);
    chevron->setFixedWidth(10);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    name = new QLabel(headerButton);
    name->setFont(scaled(font(), 0.95, true));
    summary = new QLabel(headerButton);
    summary->setFont(scaled(font(), 0.85));
    summary->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(name);
    titles->addWidget(summary);
    count = new QLabel(headerButton);
    count->setFont(scaled(font(), 0.85));
    count->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel *label : {name, summary, count})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(chevron, 0, Qt::AlignVCenter);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    headerRow->addWidget(count, 0, Qt::AlignVCenter);
    column->addWidget(headerButton);
    // Toggling goes through setExpanded, so refresh redraws the chevron and shows or hides the
    // details.
    connect(headerButton, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded); });

    details = new QWidget(this);
    auto *detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(18, 4, 0, 0);
    detailColumn->setSpacing(12);

    resetRow = new QWidget(details);
    auto *resetLayout = new QHBoxLayout(resetRow);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    reset = new QPushButton(tr("Reset to Default"), resetRow);
    reset->setFont(scaled(font(), 0.85));
    resetLayout->addStretch(1);
    resetLayout->addWidget(reset);
    detailColumn->addWidget(resetRow);
    connect(reset, &QPushButton::clicked, this, &DisplayRowView::resetRequested);

    fillStyle = new LabeledSegmentedPicker(tr("Fill Style"), details);
    PlaybackLabels::addRenderOptions(*fillStyle);
    detailColumn->addWidget(fillStyle);
    connect(fillStyle, &LabeledSegmentedPicker::selectionChanged, this,
            [this](int value) { Q_EMIT renderPatternChosen(VideoRenderPattern(value)); });

    order = new LabeledSegmentedPicker(tr("Order"), details);
    PlaybackLabels::addOrderOptions(*order);
    detailColumn->addWidget(order);
    connect(order, &LabeledSegmentedPicker::selectionChanged, this,
            [this](int value) { Q_EMIT orderPatternChosen(PlaybackOrderPattern(value)); });

    customFolder = new QCheckBox(tr("Use a different video folder for this display"), details);
    customFolder->setFont(scaled(font(), 0.85));
    detailColumn->addWidget(customFolder);
    // clicked fires only on user action, not on setChecked, so refresh writing the box does not
    // report a toggle.
    connect(customFolder, &QCheckBox::clicked, this, &DisplayRowView::customFolderToggled);

    folderBox = new QWidget(details);
    auto *folderColumn = new QVBoxLayout(folderBox);
    folderColumn->setContentsMargins(8, 0, 0, 0);
    folderColumn->setSpacing(10);
    auto *folderRow = new QHBoxLayout;
    folder = new ElidedLabel(folderBox);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    folder->setFont(mono);
    chooseButton = new QPushButton(tr("Choose\u2026"), folderBox);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(chooseButton);
    folderColumn->addLayout(folderRow);
    connect(chooseButton, &QPushButton::clicked, this, &DisplayRowView::chooseFolderRequested);
    switchRule = new LabeledSegmentedPicker(tr("Switch"), folderBox);
    PlaybackLabels::addSwitchOptions(*switchRule);
    folderColumn->addWidget(switchRule);
    connect(switchRule, &LabeledSegmentedPicker::selectionChanged, this,
            [this](int value) { Q_EMIT rotateOnVideoEndChosen(value != 0); });
    interval = new LabeledSliderRow(tr("Every"), 1, 180, 1, tr("%1 min"), folderBox);
    folderColumn->addWidget(interval);
    connect(interval, &LabeledSliderRow::valueChanged, this, &DisplayRowView::intervalMinutesChanged);
    startOffset = new LabeledSliderRow(tr("Start at"), 0, 90, 5, tr("%1%"), folderBox);
    folderColumn->addWidget(startOffset);
    connect(startOffset, &LabeledSliderRow::valueChanged, this, &DisplayRowView::startOffsetPercentChanged);
    detailColumn->addWidget(folderBox);

    column->addWidget(details);
    // Starts folded; refresh below fills the labels and controls from the first record.
    details->setVisible(false);
    refresh();
}

void DisplayRowView::setDisplay(const DisplayRowState &display)
{
    // An identical record is skipped; expanded is never touched here, so an open row stays open.
    if (display == row)
        return;
    row = display;
    refresh();
}

void DisplayRowView::setExpanded(bool value)
{
    if (expanded == value)
        return;
    expanded = value;
    refresh();
}

QString DisplayRowView::summaryText(const DisplayRowState &display)
{
    // Joins the render, order and folder labels with a spaced middle dot.
    return QStringList{PlaybackLabels::renderLabel(display.renderPattern), PlaybackLabels::orderLabel(display.orderPattern),
                       PlaybackLabels::folderLabel(display.isCustomFolder)}
        .join(QStringLiteral(" \u00b7 "));
}

QString DisplayRowView::videoCountText(int videoCount)
{
    // Only exactly 1 takes the singular; 0 and every other count take "videos".
    return videoCount == 1 ? tr("%1 video").arg(videoCount) : tr("%1 videos").arg(videoCount);
}

void DisplayRowView::refresh()
{
    name->setText(row.name);
    summary->setText(summaryText(row));
    count->setText(videoCountText(row.videoCount));
    // The chevron is redrawn on each refresh, at the widget's current device pixel ratio and in
    // its placeholder colour.
    chevron->setPixmap(chevronPixmap(expanded, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    headerButton->setAccessibleName(row.name);

    details->setVisible(expanded);
    // The reset button shows only while the display has an override.
    resetRow->setVisible(row.hasOverride);
    fillStyle->setSelection(row.renderPattern);
    order->setSelection(row.orderPattern);
    {
        // The blocker keeps the programmatic check from emitting the box's own change signals.
        const QSignalBlocker blocker(customFolder);
        customFolder->setChecked(row.isCustomFolder);
    }
    folderBox->setVisible(row.isCustomFolder);
    folder->setFullText(row.folderPath);
    // A static order hides the switch rule and the interval; the interval is also hidden while
    // switching happens at video end.
    const bool pinned = row.orderPattern == PlaybackOrderPattern::static_;
    switchRule->setVisible(!pinned);
    switchRule->setSelection(row.rotateOnVideoEnd ? 1 : 0);
    interval->setVisible(!pinned && !row.rotateOnVideoEnd);
    // Values are written even to hidden controls, so they are current when the controls reappear.
    interval->setValue(row.intervalMinutes);
    startOffset->setValue(row.startOffsetPercent);
}

} // namespace orvella
