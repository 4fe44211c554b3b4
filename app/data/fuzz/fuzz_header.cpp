// Header reader and writer. Beyond not crashing: whatever a header file holds,
// writing the record read from it and reading that again gives the same
// record, value for value; through files, the path reader agrees, the file
// written is headerBytes(), and stamping an evaluator changes only those two
// fields.
#include "data/fuzz/fuzzcommon.h"
#include "data/medicao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile input(data, size);
    Medicao first;
    FUZZ_CHECK(first.readHeader(input));
    const QStringList values = first.headerValues();
    FUZZ_CHECK(values.size() == Medicao::HeaderFieldCount);
    for (int i = 0; i < values.size(); ++i) {
        if (i != Medicao::H_observacoes) {
            FUZZ_CHECK(!values.at(i).isEmpty());
            FUZZ_CHECK(!values.at(i).contains(QLatin1Char(';')));
            FUZZ_CHECK(!values.at(i).contains(QLatin1Char('\n')));
        }
    }
    FUZZ_CHECK(!values.at(Medicao::H_observacoes).endsWith(QLatin1Char('\n')));

    // Whatever was read is a record the format can hold: written and read
    // again, every value comes back as it was.
    const QByteArray written = first.headerBytes();
    MemoryFile writtenFile(written);
    Medicao again;
    FUZZ_CHECK(again.readHeader(writtenFile));
    FUZZ_CHECK(again.headerValues() == values);

    if (!throughFiles())
        return 0;
    const QString path = writeInput(data, size, "in.head");
    Medicao fromPath;
    FUZZ_CHECK(fromPath.readHeader(path));
    FUZZ_CHECK(fromPath.headerValues() == values);
    FUZZ_CHECK(fromPath.writeHeader(path));
    FUZZ_CHECK(fileBytes(path) == written);

    Medicao stamped;
    FUZZ_CHECK(stamped.rewriteEvaluator(path, QStringLiteral("Empresa "), QStringLiteral("Técnico ")));
    Medicao after;
    FUZZ_CHECK(after.readHeader(path));
    QStringList stampedValues = values;
    stampedValues[Medicao::H_empresa_avaliadora] = QStringLiteral("Empresa ");
    stampedValues[Medicao::H_responsavel_tecnico] = QStringLiteral("Técnico ");
    FUZZ_CHECK(after.headerValues() == stampedValues);
    return 0;
}
