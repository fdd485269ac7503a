#pragma once

#include "platform/Paths.h"

#include <QTemporaryDir>

namespace orvella {

// A throw-away home with the data folder inside it.
class FakePaths final : public Paths
{
public:
    FakePaths() = default;
    QString appDataDir() const override { return home.path() + QStringLiteral("/data/Orvella"); }
    QString homeDir() const override { return home.path(); }

private:
    QTemporaryDir home;
};

} // namespace orvella
