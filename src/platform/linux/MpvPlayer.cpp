#include "platform/linux/MpvPlayer.h"

#include "platform/linux/SwscaleDim.h"

#include "platform/Trace.h"
#include "platform/WallpaperSurface.h"

#include <QDir>
#include <QPointer>

#include <mpv/client.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>

namespace orvella {
namespace {

PlayerItemId nextItemId()
{
    static PlayerItemId next = 0;
    return ++next;
}

// Options set before the handle starts. Everything that would read or write
// the user's mpv files, draw on-screen controls, take input or keep the
// screensaver away stays off: this is a wallpaper, not a media player.
const char *const startOptions[][2] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"terminal", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"cursor-autohide", "no"},
    {"osc", "no"},
    {"osd-level", "0"},
    {"ytdl", "no"},
    {"load-stats-overlay", "no"},
    {"load-auto-profiles", "no"},
    {"resume-playback", "no"},
    {"stop-screensaver", "no"},
    {"hwdec", "auto-safe"},
    // The X11 output converts and scales every frame on the CPU: swscale's
    // SIMD path (no zimg, no exact rounding or full chroma interpolation) at
    // about half zimg's cost, and a bilinear scaler, which averages properly
    // when shrinking and costs less than bicubic. The OpenGL output ignores these.
    {"sws-allow-zimg", "no"},
    {"sws-fast", "yes"},
    {"sws-scaler", "bilinear"},
    // Frame threads each keep their own pictures (about 10 MB at 1080p); two
    // keep a 4K video in time on two cores, at a fraction of the default's
    // memory on a machine with many cores.
    {"vd-lavc-threads", "2"},
    {"aid", "no"},
    {"sid", "no"},
    {"audio-display", "no"},
    {"mute", "yes"},
    {"idle", "yes"},
    {"keep-open", "no"},
    {"force-window", "no"},
    {"pause", "yes"},
};

void wakeupCallback(void *context)
{
    static_cast<MpvPlayer *>(context)->wakeup();
}

} // namespace

MpvPlayer::MpvPlayer(quintptr windowId, const char *videoOutputs)
{
    mpv = mpv_create();
    if (!mpv) {
        trace(QStringLiteral("[mpv] could not create a player"));
        return;
    }
    for (const auto &option : startOptions) {
        if (mpv_set_option_string(mpv, option[0], option[1]) < 0)
            trace(QStringLiteral("[mpv] option not accepted: ") + QString::fromLatin1(option[0]));
    }
    mpv_set_option_string(mpv, "vo", videoOutputs);
    const QByteArray wid = QByteArray::number(qulonglong(windowId));
    mpv_set_option_string(mpv, "wid", wid.constData());
    mpv_request_log_messages(mpv, "error");
    if (mpv_initialize(mpv) < 0) {
        trace(QStringLiteral("[mpv] could not start a player"));
        mpv_terminate_destroy(mpv);
        mpv = nullptr;
        return;
    }
    mpv_observe_property(mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, 0, "current-vo", MPV_FORMAT_STRING);
    mpv_set_wakeup_callback(mpv, wakeupCallback, this);
}

MpvPlayer::~MpvPlayer()
{
    if (!mpv)
        return;
    mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    mpv_terminate_destroy(mpv);
}

void MpvPlayer::wakeup()
{
    if (!wakeupPending.exchange(true))
        QMetaObject::invokeMethod(this, "drainEvents", Qt::QueuedConnection);
}

PlayerItemId MpvPlayer::load(const QString &path, bool loop)
{
    if (!mpv)
        return 0;
    mpv_set_property_string(mpv, "loop-file", loop ? "inf" : "no");
    const QByteArray file = path.toUtf8();
    const char *command[] = {"loadfile", file.constData(), "replace", nullptr};
    // The file name is one argument of the command, never parsed as options.
    const int status = mpv_command(mpv, command);
    item = nextItemId();
    loaded = false;
    stalled = false;
    pendingSeek.reset();
    dropStaleWaiters();
    if (status < 0) {
        entryId = 0;
        const PlayerItemId failed = item;
        const QString error = QString::fromUtf8(mpv_error_string(status));
        QMetaObject::invokeMethod(this, [this, failed, error] {
            if (item == failed) {
                Q_EMIT itemFailed(failed, error);
                if (item == failed)
                    item = 0;
            }
        }, Qt::QueuedConnection);
        return item;
    }
    entryId = ++entriesAdded;
    return item;
}

void MpvPlayer::setPaused(bool value)
{
    paused = value;
    if (!mpv)
        return;
    int flag = value ? 1 : 0;
    mpv_set_property(mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::play()
{
    setPaused(false);
}

void MpvPlayer::pause()
{
    setPaused(true);
}

bool MpvPlayer::mpvPaused() const
{
    int flag = 1;
    if (mpv)
        mpv_get_property(mpv, "pause", MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

double MpvPlayer::rate() const
{
    return !paused && item != 0 ? 1.0 : 0.0;
}

double MpvPlayer::currentTime() const
{
    double seconds = 0;
    if (!mpv || item == 0 || mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return 0;
    return seconds;
}

void MpvPlayer::setMuted(bool muted)
{
    if (mpv)
        mpv_set_property_string(mpv, "mute", muted ? "yes" : "no");
}

void MpvPlayer::setGravity(VideoGravity gravity)
{
    if (!mpv)
        return;
    // fill crops to cover, fit letter-boxes, stretch ignores the aspect.
    const bool keepAspect = gravity != VideoGravity::resize;
    const char *panscan = gravity == VideoGravity::resizeAspectFill ? "1.0" : "0.0";
    mpv_set_property_string(mpv, "keepaspect", keepAspect ? "yes" : "no");
    mpv_set_property_string(mpv, "panscan", panscan);
}

void MpvPlayer::setDimOpacity(float opacity)
{
    dim = std::clamp(opacity, 0.0f, 1.0f);
    applyDim();
}

// A black layer of opacity a over the picture scales every colour by 1 - a.
// On the OpenGL output the colour matrix does that for free (contrast); on the
// X11 output the colour conversion does, through SwscaleDim, and only where
// that cannot reach it a lookup table over the planes (about a fifth more CPU
// at 1080p). At 0 nothing is applied.
void MpvPlayer::applyDim()
{
    if (!mpv)
        return;
    QString wanted;
    if (dim > 0) {
        const double keep = 1.0 - double(dim);
        if (videoOutput.startsWith(QLatin1String("gpu"))) {
            wanted = QStringLiteral("contrast:") + QString::number(-std::lround(double(dim) * 100.0));
        } else if (SwscaleDim::available()) {
            SwscaleDim::setKeep(keep);
            wanted = QStringLiteral("conversion:") + QString::number(keep, 'f', 3);
        } else {
            // Rounded to the nearest level, as the conversion would.
            wanted = QStringLiteral("vf:@orvelladim:lavfi=[lutyuv=y=16.5+(val-16)*%1:u=128.5+(val-128)*%1:v=128.5+(val-128)*%1]")
                         .arg(keep, 0, 'f', 3);
        }
    }
    if (wanted == appliedDim)
        return;
    if (appliedDim.startsWith(QLatin1String("contrast:")))
        mpv_set_property_string(mpv, "contrast", "0");
    if (appliedDim.startsWith(QLatin1String("conversion:")))
        mpv_set_property_string(mpv, SwscaleDim::option, "no");
    if (appliedDim.startsWith(QLatin1String("vf:")))
        mpv_set_property_string(mpv, "vf", "");
    if (wanted.startsWith(QLatin1String("contrast:")))
        mpv_set_property_string(mpv, "contrast", wanted.mid(9).toUtf8().constData());
    if (wanted.startsWith(QLatin1String("conversion:")))
        mpv_set_property_string(mpv, SwscaleDim::option, "yes");
    if (wanted.startsWith(QLatin1String("vf:")))
        mpv_set_property_string(mpv, "vf", wanted.mid(3).toUtf8().constData());
    appliedDim = wanted;
}

void MpvPlayer::loadDuration(PlayerItemId forItem, std::function<void(std::optional<double>)> done)
{
    if (!mpv || forItem == 0 || forItem != item) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    durationWaiters.emplace_back(forItem, std::move(done));
    if (loaded)
        QMetaObject::invokeMethod(this, [this] { fileLoaded(); }, Qt::QueuedConnection);
}

void MpvPlayer::seek(PlayerItemId forItem, double seconds)
{
    if (!mpv || forItem == 0 || forItem != item)
        return;
    if (!loaded) {
        pendingSeek = seconds;
        return;
    }
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char *command[] = {"seek", target.constData(), "absolute", nullptr};
    mpv_command(mpv, command);
}

void MpvPlayer::reattach()
{
    if (!mpv || item == 0)
        return;
    const char *command[] = {"video-reload", nullptr};
    mpv_command(mpv, command);
}

void MpvPlayer::drainEvents()
{
    wakeupPending = false;
    QPointer<MpvPlayer> guard(this);
    while (mpv) {
        mpv_event *event = mpv_wait_event(mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            return;
        handle(*event);
        // A handler may have released this player.
        if (!guard)
            return;
    }
}

void MpvPlayer::handle(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        startedEntry = start->playlist_entry_id;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (startedEntry == entryId && item != 0) {
            loaded = true;
            fileLoaded();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->playlist_entry_id != entryId || item == 0)
            break; // an item that was replaced
        const PlayerItemId ended = item;
        if (end->reason == MPV_END_FILE_REASON_EOF) {
            answerDurations(ended, std::nullopt);
            Q_EMIT itemEnded(ended);
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            answerDurations(ended, std::nullopt);
            Q_EMIT itemFailed(ended, QString::fromUtf8(mpv_error_string(end->error)));
        } else {
            break;
        }
        if (item == ended) {
            item = 0;
            entryId = 0;
            loaded = false;
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const QByteArray name(property->name);
        if (name == "paused-for-cache") {
            const bool now = property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0;
            const bool began = now && !stalled;
            stalled = now;
            if (began && item != 0)
                Q_EMIT itemStalled(item);
        } else if (name == "current-vo") {
            videoOutput = property->format == MPV_FORMAT_STRING
                ? QString::fromUtf8(*static_cast<char **>(property->data)) : QString();
            applyDim();
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        trace(QStringLiteral("[mpv] ") + QString::fromUtf8(message->prefix) + QStringLiteral(": ")
              + QString::fromUtf8(message->text).trimmed());
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::fileLoaded()
{
    if (!loaded || item == 0)
        return;
    double seconds = 0;
    std::optional<double> duration;
    if (mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0)
        duration = seconds;
    const PlayerItemId current = item;
    if (pendingSeek) {
        const double target = *pendingSeek;
        pendingSeek.reset();
        seek(current, target);
    }
    answerDurations(current, duration);
}

void MpvPlayer::answerDurations(PlayerItemId forItem, std::optional<double> duration)
{
    std::vector<std::function<void(std::optional<double>)>> ready;
    for (auto it = durationWaiters.begin(); it != durationWaiters.end();) {
        if (it->first == forItem) {
            ready.push_back(std::move(it->second));
            it = durationWaiters.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &done : ready)
        done(duration);
}

// Items that were replaced never load: their waiters learn that, later.
void MpvPlayer::dropStaleWaiters()
{
    for (auto it = durationWaiters.begin(); it != durationWaiters.end();) {
        if (it->first != item) {
            QMetaObject::invokeMethod(this, [done = std::move(it->second)] { done(std::nullopt); }, Qt::QueuedConnection);
            it = durationWaiters.erase(it);
        } else {
            ++it;
        }
    }
}

MpvPlayerFactory::MpvPlayerFactory()
{
    // mpv's OpenGL output turns down a software rasteriser by itself, but
    // probing its way there tries the console (DRM) output, which on failure
    // closes file descriptor 0. So where no GPU exists at all, go straight to
    // the X11 output; where one does, OpenGL comes first.
    const bool gpu = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    outputs = gpu ? "gpu,x11" : "x11";
    // Should a probe close descriptor 0 anyway, let it be an unused one.
    if (::fcntl(0, F_GETFD) == -1)
        ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

std::unique_ptr<Player> MpvPlayerFactory::createPlayer(WallpaperSurface &surface)
{
    return std::make_unique<MpvPlayer>(surface.nativeHandle(), outputs);
}

} // namespace orvella
