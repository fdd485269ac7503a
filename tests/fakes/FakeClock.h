#pragma once

#include "platform/Clock.h"

namespace orvella {

// A clock that moves only when the test says so.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC))
        : current(std::move(start))
    {
    }
    QDateTime now() const override { return current; }
    void set(const QDateTime &time) { current = time; }
    void advance(double seconds) { current = current.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime current;
};

} // namespace orvella
