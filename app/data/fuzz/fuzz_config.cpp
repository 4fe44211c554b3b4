// Configuration reader and writer: a file that is taken is saved back to the
// same 28 fields; a file that is not taken leaves the defaults. Through
// files, the path reader agrees and saveConfig writes configBytes() to the
// instrument's file and the local copy.
#include "data/fuzz/fuzzcommon.h"
#include "platform/localpaths.h"
#include "data/medicao.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LocalPathsAt scratch(scratchPath("app"));
    LocalPaths::install(&scratch);

    MemoryFile input(data, size);
    Medicao m;
    const bool taken = m.readConfig(input);
    const QStringList lines = m.configLines();
    if (!taken) {
        FUZZ_CHECK(lines == Medicao().configLines());
    } else {
        FUZZ_CHECK(lines.size() == Medicao::ConfigLineCount);
        MemoryFile saved(m.configBytes());
        Medicao back;
        FUZZ_CHECK(back.readConfig(saved));
        FUZZ_CHECK(back.configLines() == lines);
    }

    if (!throughFiles())
        return 0;
    Medicao fromPath;
    FUZZ_CHECK(fromPath.readConfig(writeInput(data, size, "in.cfg")) == taken);
    FUZZ_CHECK(fromPath.configLines() == lines);
    if (!taken)
        return 0;
    const QString instrument = scratchPath("config_nvx2200.cfg");
    FUZZ_CHECK(m.saveConfig(instrument));
    FUZZ_CHECK(fileBytes(instrument) == m.configBytes());
    FUZZ_CHECK(fileBytes(LocalPaths::localConfigFile()) == m.configBytes());
    return 0;
}
