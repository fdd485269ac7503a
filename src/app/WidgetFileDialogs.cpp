/*
 * Wraps the static QFileDialog calls behind FileDialogs and builds their video name filter.
 */
#include "app/WidgetFileDialogs.h"

#include <QFileDialog>

namespace orvella {

std::optional<QString> WidgetFileDialogs::chooseFolder(const QString &startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, tr("Choose Folder"), startFolder,
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string, which becomes nullopt.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QStringList WidgetFileDialogs::chooseFiles(const QStringList &extensions)
{
    return QFileDialog::getOpenFileNames(nullptr, tr("Add Videos"), QString(),
                                         nameFilter(tr("Videos"), extensions));
}

QString WidgetFileDialogs::nameFilter(const QString &label, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        // Example: {"mp4", "Mov"} gives "Videos (*.mp4 *.MP4 *.mov *.MOV)"; a mixed spelling is
        // not listed itself.
        patterns.append(QStringLiteral("*.") + extension.toLower());
        patterns.append(QStringLiteral("*.") + extension.toUpper());
    }
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace orvella
