/*
 * Builds the library pane, which has four parts: a tool row with the folder path and buttons to
 * add videos or choose a folder, a copy row with a caption and progress bar, an empty-state
 * caption, and a grid of videos fed by a LibraryGridModel over the shared AppState. Control runs
 * one way. Buttons and grid actions call into AppState, and AppState's signals drive refresh, the
 * copy row and its progress. Trashing goes through one reused, window-modal QMessageBox. The item
 * it asks about waits in pending until the box finishes, and only the Move to Trash button passes
 * it on to moveToTrash.
 */
#include "settings/LibrarySettingsView.h"

#include "config/AppState.h"
#include "settings/ElidedLabel.h"
#include "settings/LibraryGridModel.h"
#include "settings/LibraryGridView.h"
#include "settings/SettingsCaption.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvella {

LibrarySettingsView::LibrarySettingsView(const SettingsContext &settingsContext, QWidget *parent)
    : QWidget(parent)
    , context(settingsContext)
{
    // A local alias used only while wiring up. The lambdas below reach the state through the
    // context member instead, since this reference ends with the constructor.
    AppState &state = context.state;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tool row stays above the grid while it scrolls, so adding videos
    // is at hand however far down the user is.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(LibraryGridView::sidePadding, 16, LibraryGridView::sidePadding, 0);
    folder = new ElidedLabel(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Takes the system monospaced font and scales it to 85% of this widget's point size, so 13 pt
    // becomes 11.05 pt.
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    folder->setFont(mono);
    folder->setForegroundRole(QPalette::PlaceholderText);
    addButton = new QPushButton(tr("Add Videos\u2026"), this);
    chooseButton = new QPushButton(tr("Choose Folder\u2026"), this);
    tools->setSpacing(8);
    // Stretch 1 gives the label all the width the buttons leave, so a long path elides and the
    // buttons keep their size.
    tools->addWidget(folder, 1);
    tools->addWidget(addButton);
    tools->addWidget(chooseButton);
    column->addLayout(tools);

    // A plain wrapper widget, so one setVisible call shows or hides the caption and the bar
    // together.
    copying = new QWidget(this);
    auto *copyRowLayout = new QHBoxLayout(copying);
    copyRowLayout->setContentsMargins(LibraryGridView::sidePadding, 10, LibraryGridView::sidePadding, 0);
    copyRowLayout->setSpacing(10);
    copyText = new SettingsCaption({}, copying);
    copyText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Keeps the caption on one line. The bar, added with stretch 1, takes the rest of the row.
    copyText->setWordWrap(false);
    copyProgress = new QProgressBar(copying);
    copyProgress->setTextVisible(false);
    copyProgress->setMaximumHeight(8);
    copyRowLayout->addWidget(copyText);
    copyRowLayout->addWidget(copyProgress, 1);
    // Matches the current state at construction, so a pane opened in the middle of a copy shows
    // the row without waiting for the next signal.
    copying->setVisible(state.isCopying());
    column->addWidget(copying);
    column->addSpacing(16);

    // This caption and the grid are shown in turn by refresh, never both: the caption when the
    // model has no rows, the grid otherwise.
    empty = new SettingsCaption(tr("No videos found. Add some with \u201cAdd Videos\u2026\u201d above."), this);
    empty->setContentsMargins(LibraryGridView::sidePadding, 0, LibraryGridView::sidePadding, 0);
    column->addWidget(empty);

    model = new LibraryGridModel(state, this);
    gridView = new LibraryGridView(*model, this);
    gridView->setAccessibleName(tr("Videos"));
    column->addWidget(gridView, 1);
    // This zero-factor spacer takes the spare height when the grid is hidden, which keeps the
    // empty caption at the top instead of centred.
    column->addStretch(0);

    connect(addButton, &QPushButton::clicked, this, [this] { context.state.addVideos(); });
    connect(chooseButton, &QPushButton::clicked, this, [this] { context.state.chooseFolder(); });
    // The grid reports a row and an action, and act checks the row before using it.
    connect(gridView, &LibraryGridView::actionTriggered, this, &LibrarySettingsView::act);
    // Both a playlist change and a library-items change lead to refresh, which rereads the folder
    // path and the model's row count.
    connect(&state, &AppState::playlistChanged, this, &LibrarySettingsView::refresh);
    connect(&state, &AppState::libraryItemsChanged, this, &LibrarySettingsView::refresh);
    connect(&state, &AppState::copyingChanged, this, [this](bool busy) {
        copying->setVisible(busy);
        // Clearing the bar and caption when a copy ends means the next copy never briefly shows
        // the previous file name or fraction.
        if (!busy) {
            copyProgress->reset();
            copyText->clear();
        }
    });
    connect(&state, &AppState::copyProgress, this, &LibrarySettingsView::showCopy);
    // Sets the folder text and the empty-or-grid visibility before any signal arrives.
    refresh();
}

// A pending deletion goes with the pane, unasked.
LibrarySettingsView::~LibrarySettingsView() = default;

QString LibrarySettingsView::trashQuestion(const QString &fileName)
{
    return tr("Move %1 to Trash?").arg(fileName);
}

QString LibrarySettingsView::copyingText(const CopyProgress &progress)
{
    // The chained arg calls fill %1, %2 and %3 in order. For example, fileName clip.mp4 with
    // fileNumber 2 and fileCount 3 gives "Copying clip.mp4 (2 of 3)…".
    return tr("Copying %1 (%2 of %3)\u2026").arg(progress.fileName).arg(progress.fileNumber).arg(progress.fileCount);
}

void LibrarySettingsView::refresh()
{
    folder->setFullText(context.state.folderPath());
    // The model's row count, not the state, decides whether the pane counts as empty.
    const bool none = model->rowCount() == 0;
    empty->setVisible(none);
    gridView->setVisible(!none);
}

void LibrarySettingsView::showCopy(const CopyProgress &progress)
{
    // Shows the row even before copyingChanged(true) has been handled, since a progress report
    // means a copy is under way.
    copying->setVisible(true);
    copyText->setText(copyingText(progress));
    // Bytes can pass what an int holds; the bar counts per mille.
    copyProgress->setRange(0, 1000);
    // For example, 1,500,000,000 of 6,000,000,000 bytes gives 1,500,000,000 × 1000 / 6,000,000,000
    // = 250, a quarter bar. A total of zero shows 0 and never divides.
    copyProgress->setValue(progress.bytesTotal > 0 ? int(progress.bytesCopied * 1000 / progress.bytesTotal) : 0);
}

void LibrarySettingsView::act(int row, LibraryCellDelegate::Action action)
{
    // Negative or out-of-range rows from the grid are ignored.
    if (row < 0 || row >= model->rowCount())
        return;
    // Held by value, so the item stays valid even if the action makes the model change.
    const LibraryVideoItem item = model->item(row);
    switch (action) {
    case LibraryCellDelegate::Action::play:
        context.state.playLibraryItem(item);
        break;
    case LibraryCellDelegate::Action::reveal:
        context.state.revealInFileManager(item);
        break;
    case LibraryCellDelegate::Action::trash:
        // Play and reveal act at once, while trashing first asks for confirmation.
        askToTrash(item);
        break;
    }
}

void LibrarySettingsView::askToTrash(const LibraryVideoItem &item)
{
    // A second request while the box is open replaces the pending item, and the text is reset
    // below, so the answer always applies to the latest item.
    pending = item;
    // The box is built on first use and kept. Its finished signal is connected only here, so
    // confirmationFinished runs once per answer.
    if (!confirmation) {
        confirmation = new QMessageBox(this);
        confirmation->setIcon(QMessageBox::Warning);
        confirmation->setWindowTitle(tr("Orvella"));
        trashButton = confirmation->addButton(tr("Move to Trash"), QMessageBox::DestructiveRole);
        QPushButton *cancel = confirmation->addButton(tr("Cancel"), QMessageBox::RejectRole);
        // Making Cancel both the default and the escape button means neither Return nor Escape
        // ever trashes.
        confirmation->setDefaultButton(cancel);
        confirmation->setEscapeButton(cancel);
        // Blocks only this window. Since open() returns at once, the answer arrives later through
        // finished.
        confirmation->setWindowModality(Qt::WindowModal);
        connect(confirmation, &QMessageBox::finished, this, &LibrarySettingsView::confirmationFinished);
    }
    // Pending was set on the first line of this method, so the empty-name fallback is not taken
    // here.
    confirmation->setText(trashQuestion(pending ? pending->filename : QString()));
    confirmation->open();
}

void LibrarySettingsView::confirmationFinished()
{
    // Cancel, Escape or closing the alert all drop the pending item.
    const bool confirmed = confirmation->clickedButton() == trashButton;
    // Pending is emptied before moveToTrash runs, so pendingDelete() reads empty during and after
    // the call, and a later finish without a new request finds nothing to act on.
    const std::optional<LibraryVideoItem> item = std::exchange(pending, std::nullopt);
    if (confirmed && item)
        context.state.moveToTrash(*item);
}

} // namespace orvella
