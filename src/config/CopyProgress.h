#pragma once

#include <QMetaType>
#include <QString>

namespace orvella {

// Where a running copy of videos into the folder stands.
struct CopyProgress
{
    QString fileName;  // the file being copied, as it is named in the folder
    int fileNumber = 0; // 1 for the first file of the batch
    int fileCount = 0;
    qint64 bytesCopied = 0; // of this file
    qint64 bytesTotal = 0;

    friend bool operator==(const CopyProgress &, const CopyProgress &) = default;
};

} // namespace orvella

Q_DECLARE_METATYPE(orvella::CopyProgress)
