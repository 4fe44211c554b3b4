#pragma once
#include "platform/clock.h"

// Stands in for the computer's clock in tests: always the time it was given.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &time = QDateTime()) : time(time) {}
    QDateTime currentDateTime() const override { return time; }

    QDateTime time;
};
