/*
 * Copies video files into a folder on a pool with a single thread, so batches run one at a time.
 * Each file is written through QSaveFile under a hidden temporary name, then renamed to the first
 * free name. A final name never holds partial data, and no existing file is replaced. Progress and
 * finished signals are queued back to the object's thread. stopping, set by the destructor, cuts
 * the current file short and skips the remaining ones. batches counts batches that have been
 * started but not yet reported.
 */
#include "config/VideoCopier.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QUuid>

namespace orvella {

namespace {

// Marks temporaries; copyBatch removes leftovers carrying it, and isTemporaryName recognises it.
const QString temporarySuffix = QStringLiteral(".orvella-partial");
// One MiB read buffer.
constexpr qint64 chunkSize = qint64(1024) * 1024;
// Names taken by someone else between the choice and the rename.
constexpr int renameAttempts = 100;

} // namespace

VideoCopier::VideoCopier(QObject *parent)
    : QObject(parent)
    , worker(new QThreadPool(this))
{
    qRegisterMetaType<CopyProgress>();
    worker->setMaxThreadCount(1);
}

VideoCopier::~VideoCopier()
{
    stopping = true;
    // Waits so that no running task still uses this object after it is destroyed.
    worker->waitForDone();
}

QString VideoCopier::firstFreeDestination(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const QString plain = dir.filePath(fileName);
    if (!QFileInfo::exists(plain))
        return plain;
    // The extension is what follows the last dot; a leading dot starts no extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // dot > 0 gives "clip.mov" the name "clip (2).mov", while ".mov" and "README" become ".mov
    // (2)" and "README (2)".
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    // Counts up from 2 until a name is free.
    for (qint64 k = 2;; ++k) {
        const QString candidate = dir.filePath(base + QStringLiteral(" (") + QString::number(k) + QLatin1Char(')') + extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool VideoCopier::isTemporaryName(const QString &fileName)
{
    // Matches the names copyBatch builds: a leading dot, then the suffix.
    return fileName.startsWith(QLatin1Char('.')) && fileName.contains(temporarySuffix);
}

void VideoCopier::copy(const QStringList &sourcePaths, const QString &folder)
{
    // Counted on the caller's thread and released in the queued call, so it covers both queued and
    // running batches.
    ++batches;
    worker->start([this, sourcePaths, folder] {
        const QStringList copied = copyBatch(sourcePaths, folder);
        QMetaObject::invokeMethod(
            this,
            [this, copied] {
                --batches;
                Q_EMIT finished(copied);
            },
            Qt::QueuedConnection);
    });
}

void VideoCopier::waitForCopies()
{
    worker->waitForDone();
    // Delivers the queued finished and progress calls now, so batches is settled and finished has
    // been emitted by return.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QStringList VideoCopier::copyBatch(const QStringList &sourcePaths, const QString &folder)
{
    // Temporaries of a copy that never finished (the program was ended).
    const QDir dir(folder);
    // Hidden must be asked for because the names start with a dot; the trailing * also matches
    // names that extend a temporary name.
    const QStringList leftovers = dir.entryList({QStringLiteral(".*") + temporarySuffix + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : leftovers)
        QFile::remove(dir.filePath(name));

    QStringList copied;
    // stopping is checked before each file and inside copyOne.
    for (qsizetype i = 0; i < sourcePaths.size() && !stopping; ++i) {
        const QFileInfo source(sourcePaths.at(i));
        if (!source.isFile()) {
            trace(QStringLiteral("[VideoCopier] not a file: ") + source.filePath());
            continue;
        }
        QString destination = firstFreeDestination(folder, source.fileName());
        // The temporary is hidden and unique per file: a dot, the chosen name, a UUID, then the
        // suffix.
        const QString temporary = dir.filePath(QLatin1Char('.') + QFileInfo(destination).fileName() + QLatin1Char('.')
                                               + QUuid::createUuid().toString(QUuid::Id128) + temporarySuffix);
        CopyProgress start;
        start.fileName = QFileInfo(destination).fileName();
        // 1-based over all sources, counting skipped ones too.
        start.fileNumber = static_cast<int>(i) + 1;
        start.fileCount = static_cast<int>(sourcePaths.size());
        start.bytesTotal = source.size();
        if (!copyOne(source.filePath(), temporary, start)) {
            QFile::remove(temporary);
            continue;
        }
        // The rename never replaces a file: a name taken meanwhile moves on to the next free one.
        bool placed = false;
        for (int attempt = 0; attempt < renameAttempts && !placed; ++attempt) {
            // QFile::rename does not overwrite an existing file, so a taken name fails and a new
            // one is chosen.
            placed = QFile::rename(temporary, destination);
            if (!placed)
                destination = firstFreeDestination(folder, source.fileName());
        }
        if (placed) {
            copied.append(destination);
        } else {
            trace(QStringLiteral("[VideoCopier] could not name the copy of ") + source.fileName());
            // After 100 failed renames the copy is dropped.
            QFile::remove(temporary);
        }
    }
    return copied;
}

bool VideoCopier::copyOne(const QString &sourcePath, const QString &temporary, const CopyProgress &start)
{
    const auto report = [this](const CopyProgress &state) {
        // Queued so progress is emitted on the object's thread, not on the worker.
        QMetaObject::invokeMethod(this, [this, state] { Q_EMIT progress(state); }, Qt::QueuedConnection);
    };
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        trace(QStringLiteral("[VideoCopier] cannot read ") + sourcePath + QStringLiteral(": ") + source.errorString());
        return false;
    }
    // Written to disk before it is committed, so a crash cannot leave a short file behind the final name.
    QSaveFile target(temporary);
    if (!target.open(QIODevice::WriteOnly)) {
        trace(QStringLiteral("[VideoCopier] cannot write ") + temporary + QStringLiteral(": ") + target.errorString());
        return false;
    }
    CopyProgress state = start;
    // Sent before the first read, with zero bytes copied.
    report(state);
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    qint64 reported = 0;
    for (;;) {
        if (stopping) {
            // Cancelled, so the commit never happens; copyBatch then removes the temporary.
            target.cancelWriting();
            return false;
        }
        const qint64 read = source.read(buffer.data(), buffer.size());
        // A negative read is an error, and a short write fails the file.
        if (read < 0 || (read > 0 && target.write(buffer.constData(), read) != read)) {
            trace(QStringLiteral("[VideoCopier] copy of ") + sourcePath + QStringLiteral(" failed"));
            target.cancelWriting();
            return false;
        }
        // Zero means end of file.
        if (read == 0)
            break;
        state.bytesCopied += read;
        // Reports at most once per progressStep bytes.
        if (state.bytesCopied - reported >= progressStep) {
            reported = state.bytesCopied;
            report(state);
        }
    }
    // Keeps the video's own time, as a copy in the file manager does.
    target.flush();
    target.setFileTime(source.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    if (!target.commit()) {
        trace(QStringLiteral("[VideoCopier] copy of ") + sourcePath + QStringLiteral(" failed: ") + target.errorString());
        return false;
    }
    // Uses the bytes actually copied, in case the source changed size after it was measured.
    state.bytesTotal = state.bytesCopied;
    // Skipped when the last periodic report already showed every byte. reported == 0 covers an
    // empty file: copied 0 equals reported 0, yet a final report still goes out.
    if (state.bytesCopied != reported || reported == 0)
        report(state);
    return true;
}

} // namespace orvella
