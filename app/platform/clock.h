#pragma once
#include "platform/seam.h"

#include <QDateTime>

// The computer's date and time, as dosedesk writes them into files.
class Clock : public Seam<Clock>
{
public:
    virtual ~Clock() = default;
    virtual QDateTime currentDateTime() const = 0;

    // current().currentDateTime()
    static QDateTime now() { return current().currentDateTime(); }
    // The system clock.
    static Clock &system();
};
