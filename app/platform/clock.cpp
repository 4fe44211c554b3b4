/*
 * Supplies Clock's production implementation: one function-local SystemClock reading
 * QDateTime::currentDateTime().
 */
#include "platform/clock.h"

namespace {
class SystemClock : public Clock
{
public:
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};
} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
