// Result reader: any input leaves every per-profile vector with its three
// placeholders last, and the band lists with their placeholder last. The
// summary reader of archive listings agrees with it.
#include "data/fuzz/fuzzcommon.h"
#include "data/medicao.h"
#include "data/resultssummary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile input(data, size);
    Medicao m;
    FUZZ_CHECK(m.readResults(input));
    const QString blank = QStringLiteral(" ");
    for (int i = 0; i < Medicao::ProfileResultCount; ++i) {
        const QVector<QString> v = m.profileResult(i);
        FUZZ_CHECK(v.size() >= 3);
        FUZZ_CHECK(v.at(v.size() - 1) == blank && v.at(v.size() - 2) == blank && v.at(v.size() - 3) == blank);
    }
    FUZZ_CHECK(!m.freq().isEmpty() && m.freq().last() == blank);
    FUZZ_CHECK(!m.ruido().isEmpty() && m.ruido().last() == blank);
    for (const QString &s : {m.exceedanceCount(), m.exceedanceTempo(), m.exceedanceCountUser(),
                             m.exceedanceTempoUser()})
        FUZZ_CHECK(!s.isEmpty() && !s.contains(QLatin1Char(';')));

    // Reading the same bytes again into that record gives the same record:
    // nothing of the first read is left over.
    const Medicao first = m;
    MemoryFile same(data, size);
    FUZZ_CHECK(m.readResults(same));
    FUZZ_CHECK(m.ruido() == first.ruido() && m.freq() == first.freq());
    FUZZ_CHECK(m.exceedanceCount() == first.exceedanceCount() && m.exceedanceTempo() == first.exceedanceTempo()
               && m.exceedanceCountUser() == first.exceedanceCountUser()
               && m.exceedanceTempoUser() == first.exceedanceTempoUser());
    for (int i = 0; i < Medicao::ProfileResultCount; ++i)
        FUZZ_CHECK(m.profileResult(i) == first.profileResult(i));

    // The summary's values are the record's, an absent one empty.
    MemoryFile again(data, size);
    const ResultsSummary summary = ResultsSummary::read(again);
    FUZZ_CHECK(summary.isRead());
    const int records[] = {Medicao::R_dose, Medicao::R_dose_projetada, Medicao::R_lavg, Medicao::R_twa};
    for (int v = 0; v < ResultsSummary::ValueCount; ++v) {
        for (int p = 0; p < ResultsSummary::ProfileCount; ++p) {
            const QString value = summary.value(ResultsSummary::Value(v), p);
            FUZZ_CHECK((value.isEmpty() ? blank : value) == m.profileResult(records[v]).at(p));
        }
    }
    return 0;
}
