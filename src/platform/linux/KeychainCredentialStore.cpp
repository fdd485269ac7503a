/*
 * Stores, reads and deletes binary secrets through QtKeychain jobs, each awaited as a QCoro
 * coroutine. Every method creates one job owned by a JobPtr, sets its key, awaits run() and then
 * reads the job's error state. run() switches off auto-deletion so that the job stays alive until
 * its owning JobPtr goes out of scope at the end of the coroutine.
 */
#include "platform/linux/KeychainCredentialStore.h"

#include "platform/Trace.h"

#include <qt6keychain/keychain.h>

#include <QMetaObject>
#include <QPointer>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace orvella {
namespace {

struct JobDeleter
{
    // Deletion is handed to the event loop instead of happening at the point where the coroutine's
    // JobPtr is destroyed.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
using JobPtr = std::unique_ptr<JobType, JobDeleter>;

// Starts the job from the event loop so that a job that finishes at once
// cannot finish before we wait for it.
QCoro::Task<> run(QKeychain::Job *job)
{
    // With auto-delete on, QtKeychain would free the job after it finishes, and the caller's later
    // error() call and the JobPtr's deleteLater would both reach a freed object.
    job->setAutoDelete(false);
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    // The coroutine resumes only once the job's finished signal has fired; the queued start above
    // guarantees that the connection exists before that can happen.
    co_await qCoro(job, &QKeychain::Job::finished);
}

void traceFailure(const char *what, const QKeychain::Job &job)
{
    // The error text describes the store, never the secret.
    trace(QStringLiteral("[Keychain] ") + QLatin1String(what) + QStringLiteral(" failed: ") + job.errorString());
}

} // namespace

QCoro::Task<std::optional<QByteArray>> KeychainCredentialStore::read(QString service, QString account)
{
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service));
    job->setKey(account);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        // A missing entry is an ordinary outcome and is not traced, yet it returns the same empty
        // value as a real failure.
        if (job->error() != QKeychain::EntryNotFound)
            traceFailure("read", *job);
        co_return std::nullopt;
    }
    co_return job->binaryData();
}

QCoro::Task<bool> KeychainCredentialStore::write(QString service, QString account, QByteArray secret)
{
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service));
    job->setKey(account);
    job->setBinaryData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        traceFailure("write", *job);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> KeychainCredentialStore::remove(QString service, QString account)
{
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service));
    job->setKey(account);
    co_await run(job.get());
    // Deleting an entry that does not exist counts as done.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        traceFailure("delete", *job);
}

} // namespace orvella
