#pragma once
// The generated measurement whose results app/data/tests/recomputation_answers.py
// computed apart from the code (24 two-minute samples from 07:03, samples 5
// to 7 paused): the data, viewer and report tests recompute it.
#include "data/fixtures.h"

inline Fixtures::MeasurementOptions knownAnswersMeasurement()
{
    Fixtures::MeasurementOptions o;
    o.seed = 11;
    o.samples = 24;
    o.periodMinutes = 2;
    o.pauseStart = 5;
    o.pauseLength = 3;
    return o;
}
