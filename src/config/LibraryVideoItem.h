#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvella {

// One video of the library: a file of the default folder with its running
// time and still, both loaded on demand.
struct LibraryVideoItem
{
    QUrl url;         // the video file; the item's identity
    QString filename; // the URL's last path component
    std::optional<double> duration;  // seconds; absent until loaded or when unknown
    std::optional<QImage> thumbnail; // absent until loaded

    // Same file, same duration (or both unknown), and the very same still
    // (copies of one QImage share it), or none.
    friend bool operator==(const LibraryVideoItem &a, const LibraryVideoItem &b)
    {
        const bool sameThumbnail = a.thumbnail.has_value() == b.thumbnail.has_value()
            && (!a.thumbnail || a.thumbnail->cacheKey() == b.thumbnail->cacheKey());
        return a.url == b.url && a.duration == b.duration && sameThumbnail;
    }
};

} // namespace orvella

Q_DECLARE_METATYPE(orvella::LibraryVideoItem)
