#pragma once

#include "config/CopyProgress.h"
#include "config/LibraryVideoItem.h"
#include "settings/LibraryCellDelegate.h"
#include "settings/SettingsContext.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace orvella {

class ElidedLabel;
class LibraryGridModel;
class LibraryGridView;
class SettingsCaption;

// The videos of the default folder as a grid of stills. From here the user
// adds videos (copied into the folder, with progress), switches the folder,
// plays a video on the wallpaper, shows its file in the file manager and
// moves it to the trash after a confirmation.
class LibrarySettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit LibrarySettingsView(const SettingsContext &context, QWidget *parent = nullptr);
    ~LibrarySettingsView() override;

    // "Move " + name + " to Trash?"
    static QString trashQuestion(const QString &fileName);
    // "Copying clip.mp4 (2 of 3)…"
    static QString copyingText(const CopyProgress &progress);

    // For tests.
    ElidedLabel *folderLabel() const { return folder; }
    QPushButton *addVideosButton() const { return addButton; }
    QPushButton *chooseFolderButton() const { return chooseButton; }
    SettingsCaption *emptyCaption() const { return empty; }
    LibraryGridView *grid() const { return gridView; }
    LibraryGridModel *gridModel() const { return model; }
    QWidget *copyRow() const { return copying; }
    QLabel *copyLabel() const { return copyText; }
    QProgressBar *copyBar() const { return copyProgress; }
    // The open confirmation, if any, and the item it asks about.
    QMessageBox *trashConfirmation() const { return confirmation; }
    const std::optional<LibraryVideoItem> &pendingDelete() const { return pending; }

private:
    void act(int row, LibraryCellDelegate::Action action);
    void askToTrash(const LibraryVideoItem &item);
    void confirmationFinished();
    void refresh();
    void showCopy(const CopyProgress &progress);

    SettingsContext context;
    ElidedLabel *folder;
    QPushButton *addButton;
    QPushButton *chooseButton;
    QWidget *copying;
    QLabel *copyText;
    QProgressBar *copyProgress;
    SettingsCaption *empty;
    LibraryGridModel *model;
    LibraryGridView *gridView;
    QMessageBox *confirmation = nullptr;
    QPushButton *trashButton = nullptr;
    std::optional<LibraryVideoItem> pending;
};

} // namespace orvella
