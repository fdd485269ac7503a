/*
 * Builds the default-playlist pane from four sections and a closing caption. The sections cover
 * the now-playing picker, the video folder, rotation and appearance. Each control writes straight
 * into the shared AppState and saves it. AppState's playlistChanged signal drives refresh, which
 * rewrites every control from the state and decides which ones are visible: the empty caption or
 * the picker row, and the switch and interval rows according to the order pattern and switch rule.
 * The state reference is local to the constructor, so every handler goes through the context
 * member.
 */
#include "settings/PlaylistSettingsView.h"

#include "config/AppState.h"
#include "settings/ElidedLabel.h"
#include "settings/LabeledSegmentedPicker.h"
#include "settings/LabeledSliderRow.h"
#include "settings/PlaybackLabels.h"
#include "settings/SettingsCaption.h"
#include "settings/SettingsSection.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace orvella {

PlaylistSettingsView::PlaylistSettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : SettingsPane(parent)
    , context(settingsContext)
{
    AppState &state = context.state;

    auto *nowPlaying = new SettingsSection(tr("Now Playing"), QStringLiteral("play.circle"), SettingsSection::Tint::blue, this);
    emptyCaption = new SettingsCaption(tr("No videos found yet. Add some to your video folder below."), nowPlaying);
    nowPlaying->addWidget(emptyCaption);
    pickerRow = new QWidget(nowPlaying);
    auto *pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(12);
    picker = new QComboBox(pickerRow);
    picker->setAccessibleName(tr("Now Playing"));
    // The combo sizes to about 12 characters and expands with the row, so long video names do not
    // force the pane wider.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(12);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    nextButton = new QPushButton(tr("Next Video"), pickerRow);
    pickerLayout->addWidget(picker, 1);
    pickerLayout->addWidget(nextButton);
    nowPlaying->addWidget(pickerRow);
    // QComboBox emits activated only for the user's own picks, so the setCurrentIndex calls in
    // refresh never loop back into selectVideo.
    connect(picker, &QComboBox::activated, this, [this](int index) { context.state.selectVideo(index); });
    connect(nextButton, &QPushButton::clicked, this, [this] { context.state.nextVideo(); });
    addWidget(nowPlaying);

    auto *videoFolder = new SettingsSection(tr("Video Folder"), QStringLiteral("folder"), SettingsSection::Tint::orange, this);
    auto *folderRow = new QHBoxLayout;
    folder = new ElidedLabel(videoFolder);
    folder->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    chooseButton = new QPushButton(tr("Choose\u2026"), videoFolder);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(chooseButton);
    videoFolder->addLayout(folderRow);
    count = new SettingsCaption({}, videoFolder);
    videoFolder->addWidget(count);
    createButton = new QPushButton(tr("Create Folder If Missing"), videoFolder);
    QFont captionFont = createButton->font();
    // The button text is scaled to 85% of its normal size to match caption text.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    createButton->setFont(captionFont);
    // Added straight to the section's content layout and aligned left, so the button keeps its
    // natural width instead of spanning the section.
    videoFolder->contentLayout()->addWidget(createButton, 0, Qt::AlignLeft);
    connect(chooseButton, &QPushButton::clicked, this, [this] { context.state.chooseFolder(); });
    connect(createButton, &QPushButton::clicked, this, [this] { context.state.createFolderIfMissing(); });
    addWidget(videoFolder);

    auto *rotation = new SettingsSection(tr("Rotation"), QStringLiteral("arrow.triangle.2.circlepath"),
                                         SettingsSection::Tint::green, this);
    order = new LabeledSegmentedPicker(tr("Order"), rotation);
    PlaybackLabels::addOrderOptions(*order);
    rotation->addWidget(order);
    orderDescription = new SettingsCaption({}, rotation);
    rotation->addWidget(orderDescription);
    switchRule = new LabeledSegmentedPicker(tr("Switch"), rotation);
    PlaybackLabels::addSwitchOptions(*switchRule);
    rotation->addWidget(switchRule);
    interval = new LabeledSliderRow(tr("Every"), 1, 180, 1, tr("%1 min"), rotation);
    rotation->addWidget(interval);
    connect(order, &LabeledSegmentedPicker::selectionChanged, this, [this](int value) {
        // The cast back to the enum holds because addOrderOptions stored each enum as its option's
        // value.
        context.state.setOrderPattern(PlaybackOrderPattern(value));
        context.state.save();
    });
    connect(switchRule, &LabeledSegmentedPicker::selectionChanged, this, [this](int value) {
        // 0 means switching on a timer, and any other value means switching when the video ends,
        // matching addSwitchOptions.
        context.state.setRotateOnVideoEnd(value != 0);
        context.state.save();
    });
    connect(interval, &LabeledSliderRow::valueChanged, this, [this](double minutes) {
        context.state.setIntervalMinutes(minutes);
        context.state.save();
    });
    addWidget(rotation);

    auto *appearance = new SettingsSection(tr("Appearance"), QStringLiteral("rectangle.compress.vertical"),
                                           SettingsSection::Tint::purple, this);
    fillStyle = new LabeledSegmentedPicker(tr("Fill Style"), appearance);
    PlaybackLabels::addRenderOptions(*fillStyle);
    appearance->addWidget(fillStyle);
    appearance->addWidget(
        new SettingsCaption(tr("Fill crops to cover the screen, Fit letterboxes, Stretch distorts to fill exactly."), appearance));
    startOffset = new LabeledSliderRow(tr("Start at"), 0, 90, 5, tr("%1%"), appearance);
    appearance->addWidget(startOffset);
    connect(fillStyle, &LabeledSegmentedPicker::selectionChanged, this, [this](int value) {
        context.state.setRenderPattern(VideoRenderPattern(value));
        context.state.save();
    });
    connect(startOffset, &LabeledSliderRow::valueChanged, this, [this](double percent) {
        context.state.setStartOffsetPercent(percent);
        context.state.save();
    });
    addWidget(appearance);

    addWidget(new SettingsCaption(tr("These are the defaults every display uses. Give a specific monitor its own look "
                                     "or order in the Displays tab."),
                                  this));

    // Only playlistChanged triggers refresh here. The first call below fills the controls before
    // any signal arrives.
    connect(&state, &AppState::playlistChanged, this, &PlaylistSettingsView::refresh);
    refresh();
}

QString PlaylistSettingsView::countText(int videoCount)
{
    return videoCount == 1 ? tr("%1 video found (.mp4, .mov, .m4v)").arg(videoCount)
                           : tr("%1 videos found (.mp4, .mov, .m4v)").arg(videoCount);
}

QString PlaylistSettingsView::orderDescriptionText(PlaybackOrderPattern pattern)
{
    switch (pattern) {
    case PlaybackOrderPattern::fromStart:
        return tr("Plays the playlist in order, looping back to the first video after the last.");
    case PlaybackOrderPattern::fromEnd:
        return tr("Plays the playlist backwards, from the last video to the first.");
    case PlaybackOrderPattern::random:
        return tr("Picks a random video each time it switches.");
    case PlaybackOrderPattern::static_:
        return tr("Stays on the selected video and never switches automatically.");
    }
    return {};
}

void PlaylistSettingsView::refresh()
{
    const AppState &state = context.state;
    const QStringList names = state.videoFileNames();
    emptyCaption->setVisible(names.isEmpty());
    pickerRow->setVisible(!names.isEmpty());
    {
        // Blocks the combo's signals while its items and index are rewritten, so none of them
        // reach listeners during the rebuild.
        const QSignalBlocker blocker(picker);
        QStringList shown;
        for (int i = 0; i < picker->count(); ++i)
            shown.append(picker->itemText(i));
        // The list is rebuilt only when the names differ, item for item and in order. With the
        // same three names, only the current index is set.
        if (shown != names) {
            picker->clear();
            picker->addItems(names);
        }
        // An index of -1 clears the selection when there are no videos. Otherwise the state's
        // current index is shown.
        picker->setCurrentIndex(names.isEmpty() ? -1 : state.currentVideoIndex());
    }

    folder->setFullText(state.folderPath());
    count->setText(countText(state.videoCount()));

    const PlaybackOrderPattern pattern = state.orderPattern();
    order->setSelection(pattern);
    orderDescription->setText(orderDescriptionText(pattern));
    // In the pinned order (static_) videos never switch, so the switch rule and the interval are
    // both hidden.
    const bool pinned = pattern == PlaybackOrderPattern::static_;
    switchRule->setVisible(!pinned);
    switchRule->setSelection(state.rotateOnVideoEnd() ? 1 : 0);
    // The interval is shown only for timed switching. With "Video Ends" selected it has no effect.
    interval->setVisible(!pinned && !state.rotateOnVideoEnd());
    // Values are set even while their rows are hidden, so they are correct when the rows appear
    // again.
    interval->setValue(state.intervalMinutes());

    fillStyle->setSelection(state.renderPattern());
    startOffset->setValue(state.startOffsetPercent());
}

} // namespace orvella
