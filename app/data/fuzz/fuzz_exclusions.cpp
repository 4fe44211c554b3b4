// Exclusions reader: any input is either refused whole or gives ranges that
// write and read back the same, each time within the day.
#include "data/exclusions.h"
#include "data/fuzz/fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile input(data, size);
    QVector<ExcludedRange> ranges;
    QString why;
    if (!Exclusions::read(input, &ranges, &why)) {
        FUZZ_CHECK(ranges.isEmpty() && !why.isEmpty());
        return 0;
    }
    for (const ExcludedRange &r : ranges) {
        FUZZ_CHECK(r.start >= 0 && r.start < 86400 && r.end >= 0 && r.end < 86400);
        FUZZ_CHECK(!r.reason.contains(QLatin1Char(';')) && !r.reason.contains(QLatin1Char('\n')));
        FUZZ_CHECK(r.contains(r.start) && r.contains(r.end));
    }
    QVector<ExcludedRange> again;
    FUZZ_CHECK(Exclusions::parse(Exclusions::bytes(ranges), &again));
    FUZZ_CHECK(again == ranges);
    if (throughFiles()) {
        const QString path = scratchPath("fuzz.excl");
        if (Exclusions::write(path, ranges)) {
            QVector<ExcludedRange> fromFile;
            FUZZ_CHECK(Exclusions::read(path, &fromFile) && fromFile == ranges);
        }
    }
    return 0;
}
