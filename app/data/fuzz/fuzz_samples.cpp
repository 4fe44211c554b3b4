// Sample reader: any input gives ten columns of equal length holding only
// non-empty fields.
#include "data/fuzz/fuzzcommon.h"
#include "data/medicao.h"

// The reader may make at most one row per ten input bytes, plus one; for example, 25 bytes allow
// at most 3 rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile input(data, size);
    Medicao m;
    FUZZ_CHECK(m.readSamples(input));
    const int rows = m.amostra_tempo().size();
    FUZZ_CHECK(rows <= int(size) / 10 + 1);
    for (int c = 0; c < Medicao::SampleColumnCount; ++c) {
        const QVector<QString> column = m.sampleColumn(c);
        FUZZ_CHECK(column.size() == rows);
        for (const QString &v : column) {
            FUZZ_CHECK(!v.isEmpty());
            FUZZ_CHECK(!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('\n')));
        }
    }
    // The first row's time is never the word "dados", so a line that starts with it is not kept as
    // a sample.
    if (rows > 0)
        FUZZ_CHECK(m.amostra_tempo().first() != QLatin1String("dados"));
    return 0;
}
