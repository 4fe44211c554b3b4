/*
 * Checks how Medicao reads, writes and partly rewrites the semicolon-separated header file of a
 * measurement. Each test puts bytes into a temporary folder with writeFile, calls readHeader,
 * writeHeader or rewriteEvaluator, and then compares either record values, looked up by key
 * through headerValue, or the file's bytes read back with readFile. The tests fix the default
 * record and what each kind of failed read leaves behind. They also cover decoding of CRLF, LF and
 * Windows-1252 input, the exact bytes written, and that a failing write or rewrite leaves the
 * existing file untouched.
 */
#include "data/medicao.h"
#include "testsupport/files.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Relies on headerKeys and headerValues being parallel lists of the same order; an unknown key
// yields a marker that no expected value equals, so a misspelt key in a data row fails the compare
// instead of calling at(-1).
QString headerValue(const Medicao &m, const QString &key)
{
    const int i = Medicao::headerKeys().indexOf(key);
    return i < 0 ? QStringLiteral("<no such key>") : m.headerValues().at(i);
}

// A header as the instrument writes it, every field set.
const QByteArray kInstrumentHeader =
    "nome_da_medicao;MED00042;\r\n"
    "empresa_avaliadora; ;\r\n"
    "responsavel_tecnico; ;\r\n"
    "empresa_avaliada; ;\r\n"
    "funcionario_avaliado; ;\r\n"
    "jornada_de_trabalho;8:0;\r\n"
    "setor; ;\r\n"
    "data_medicao;04/03/2024;\r\n"
    "inicio_medicao;07:30:00;\r\n"
    "fim_medicao;16:30:00;\r\n"
    "duracao_medicao;09:00:00;\r\n"
    "periodo_amostragem;1;\r\n"
    "numero_serial_equipamento;NVX2200-01234;\r\n"
    "id_medicao;42;\r\n"
    "taxa_troca;5;\r\n"
    "ponderacao_tempo;s;\r\n"
    "ponderacao_frequencia;a;\r\n"
    "limiar_nivel;80;\r\n"
    "nivel_criterio;90;\r\n"
    "exceedance;115;\r\n"
    "l_calibradorInicial;94.0;\r\n"
    "l_calibradorFinal;94.1;\r\n"
    "observacoes; ;\r\n";

} // namespace

// Each slot builds its own Medicao, so no record state passes between tests; only files in m_dir
// are shared.
class TestHeader : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void read_data();
    void read();
    void readsInstrumentHeader();
    void missingFileLeavesRecord();
    void unreadableFileClearsHeader();
    void writeIsByteExact();
    void writeNeverCreatesFile();
    void failedWriteKeepsOldFile();
    void observationsStableOverSaves_data();
    void observationsStableOverSaves();
    void rewriteEvaluator();
    void emptyEvaluatorIsWrittenAsBlank();
    void rewriteEvaluatorLeavesUnreadableFile();

private:
    // One folder for all slots; tests reuse fixed names in it, so each writes its file afresh
    // before reading it.
    QTemporaryDir m_dir;
};

// A fresh record holds 23 values, each a single space except jornada_de_trabalho, which is " : ";
// clearHeader must bring an edited record back to exactly that.
void TestHeader::defaults()
{
    Medicao m;
    const QStringList values = m.headerValues();
    QCOMPARE(values.size(), 23);
    for (int i = 0; i < values.size(); ++i) {
        const QString expected = Medicao::headerKeys().at(i) == QLatin1String("jornada_de_trabalho")
                                     ? QStringLiteral(" : ")
                                     : QStringLiteral(" ");
        QCOMPARE(values.at(i), expected);
    }
    m.setSetor(QStringLiteral("x"));
    m.setObservacoes(QStringLiteral("y"));
    m.clearHeader();
    QCOMPARE(m.headerValues(), Medicao().headerValues());
}

// Each row gives the file content, a key and the value readHeader must leave for that key; the
// fixtures cover CRLF, LF and 1252 files.
void TestHeader::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray emptyValues = readFile(fixturePath("header-empty-values.head"));
    // An empty name reads as NVX_2200_SW, while any other empty field reads as its key's own name
    // (next row).
    QTest::newRow("empty name gives NVX_2200_SW") << emptyValues << "nome_da_medicao" << "NVX_2200_SW";
    QTest::newRow("empty value gives the key") << emptyValues << "setor" << "setor";
    QTest::newRow("plain value") << emptyValues << "data_medicao" << "12/08/2024";
    QTest::newRow("blank observation, no line break") << emptyValues << "observacoes" << " ";

    const QByteArray lastValue = readFile(fixturePath("header-last-value.head"));
    // When a key appears twice, the later value wins.
    QTest::newRow("two values: the last") << lastValue << "setor" << "Pintura";
    QTest::newRow("empty field skipped") << lastValue << "empresa_avaliada" << QString::fromUtf8("Fundição Leste");
    // Keys absent from the file keep their default, not the "before" that read sets first.
    QTest::newRow("no name entry") << lastValue << "nome_da_medicao" << " ";
    QTest::newRow("no shift entry") << lastValue << "jornada_de_trabalho" << " : ";
    QTest::newRow("observation with empty value") << lastValue << "observacoes" << "";

    const QByteArray lf = readFile(fixturePath("header-lf-observations.head"));
    QTest::newRow("lf: name") << lf << "nome_da_medicao" << "Caldeiraria turno A";
    QTest::newRow("lf: any order") << lf << "duracao_medicao" << "07:45:00";
    // Observations spanning lines keep their inner separators and key words; only the line breaks
    // become LF.
    QTest::newRow("lf: observations over lines keep every word")
        << lf << "observacoes" << QString::fromUtf8("Ruído de observacoes;martelete\nPausa para almoço às 12h");

    const QByteArray cp = readFile(fixturePath("header-cp1252.head"));
    QTest::newRow("1252: name") << cp << "nome_da_medicao" << QString::fromUtf8("Medição 7");
    QTest::newRow("1252: ordinal") << cp << "responsavel_tecnico" << QString::fromUtf8("Eng.ª Cecília Brandão");
    QTest::newRow("1252: em dash") << cp << "setor" << QString::fromUtf8("Usinagem — Tornos");
    QTest::newRow("1252: euro") << cp << "observacoes" << QString::fromUtf8("Custo € 1.200");

    // A file ending right after "observacoes;" still reads, giving an empty observation.
    QTest::newRow("observacoes; as last line, nothing after") << QByteArray("setor;a;\r\nobservacoes;") << "observacoes" << "";
    QTest::newRow("observation naming its own key") << QByteArray("observacoes;Sem observacoes;\r\n") << "observacoes"
                                                    << "Sem observacoes";
    QTest::newRow("no closing separator: nothing dropped") << QByteArray("observacoes;abc") << "observacoes" << "abc";
    QTest::newRow("key without separator, then blank lines")
        << QByteArray("inirariirariwindr;\nobservacoes\n\n") << "observacoes" << "";
    // Observations take everything after their separator up to the end of the file, with CRLF
    // turned into LF and the final separator and line break dropped: "a;\r\nsetor;late;\r\n" gives
    // "a;\nsetor;late".
    QTest::newRow("observations run to the end of the file")
        << QByteArray("observacoes;a;\r\nsetor;late;\r\n") << "observacoes" << "a;\nsetor;late";
    // The same content leaves setor at its default, since the later line belongs to the
    // observation.
    QTest::newRow("entries after observations are not read")
        << QByteArray("observacoes;a;\r\nsetor;late;\r\n") << "setor" << " ";
    // "a\r\n\r\nb\r\n\r\n;\r\n" keeps the two inner blank lines as "a\n\nb" but drops those before
    // the closing separator.
    QTest::newRow("inner line breaks stay, trailing ones go")
        << QByteArray("observacoes;a\r\n\r\nb\r\n\r\n;\r\n") << "observacoes" << "a\n\nb";
    QTest::newRow("keys are case-sensitive") << QByteArray("Setor;x;\r\n") << "setor" << " ";
    QTest::newRow("leading separators dropped") << QByteArray(";;setor;;x;\r\n") << "setor" << "x";
    QTest::newRow("line without fields skipped") << QByteArray(";;;\r\n\r\nsetor;y;") << "setor" << "y";
    // Only CRLF and LF end a line; a lone CR stays in the value.
    QTest::newRow("lone cr stays in the value") << QByteArray("setor;a\rb;\r\n") << "setor" << "a\rb";
    // The length is given because the literal starts with a NUL; the eight bytes still count as a
    // readable file.
    QTest::newRow("binary junk") << QByteArray("\0\xff\x01;;\n\x80;", 8) << "setor" << " ";
    // An empty file is a successful read that leaves every default in place.
    QTest::newRow("empty file") << QByteArray() << "jornada_de_trabalho" << " : ";
}

void TestHeader::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("read.head"));
    QVERIFY(writeFile(path, content));
    Medicao m;
    // Rows where setor is absent prove that a successful read resets every field rather than
    // keeping this edit.
    m.setSetor(QStringLiteral("before"));
    QVERIFY(m.readHeader(path));
    QCOMPARE(headerValue(m, key), expected);
}

// Single-space values in the instrument's file come back as a single space, not as the key's name.
void TestHeader::readsInstrumentHeader()
{
    const QString path = m_dir.filePath(QStringLiteral("instrument.head"));
    QVERIFY(writeFile(path, kInstrumentHeader));
    Medicao m;
    QVERIFY(m.readHeader(path));
    QCOMPARE(m.nome_da_medicao(), QStringLiteral("MED00042"));
    QCOMPARE(m.jornada_de_trabalho(), QStringLiteral("8:0"));
    QCOMPARE(m.data_medicao(), QStringLiteral("04/03/2024"));
    QCOMPARE(m.inicio_medicao(), QStringLiteral("07:30:00"));
    QCOMPARE(m.fim_medicao(), QStringLiteral("16:30:00"));
    QCOMPARE(m.duracao_medicao(), QStringLiteral("09:00:00"));
    QCOMPARE(m.periodo_amostragem(), QStringLiteral("1"));
    QCOMPARE(m.numero_serial_equipamento(), QStringLiteral("NVX2200-01234"));
    QCOMPARE(m.id_medicao(), QStringLiteral("42"));
    QCOMPARE(m.taxa_troca(), QStringLiteral("5"));
    QCOMPARE(m.ponderacao_tempo(), QStringLiteral("s"));
    QCOMPARE(m.ponderacao_frequencia(), QStringLiteral("a"));
    QCOMPARE(m.limiar_nivel(), QStringLiteral("80"));
    QCOMPARE(m.nivel_criterio(), QStringLiteral("90"));
    QCOMPARE(m.exceedance(), QStringLiteral("115"));
    QCOMPARE(m.l_calibradorInicial(), QStringLiteral("94.0"));
    QCOMPARE(m.l_calibradorFinal(), QStringLiteral("94.1"));
    QCOMPARE(m.empresa_avaliadora(), QStringLiteral(" "));
    QCOMPARE(m.observacoes(), QStringLiteral(" "));
}

// A missing file or an empty path returns false and leaves the edited record exactly as it was.
void TestHeader::missingFileLeavesRecord()
{
    const QString path = m_dir.filePath(QStringLiteral("earlier.head"));
    QVERIFY(writeFile(path, kInstrumentHeader));
    Medicao m;
    QVERIFY(m.readHeader(path));
    m.setSetor(QStringLiteral("edited"));
    const QStringList before = m.headerValues();
    QVERIFY(!m.readHeader(m_dir.filePath(QStringLiteral("gone.head"))));
    QVERIFY(!m.readHeader(QString()));
    QCOMPARE(m.headerValues(), before);
}

// Unlike a missing file, an existing path that cannot be read fails and resets the whole record to
// defaults.
void TestHeader::unreadableFileClearsHeader()
{
    // A folder exists under the name but cannot be opened as a file.
    const QString path = m_dir.filePath(QStringLiteral("folder.head"));
    // mkpath puts a directory at the .head name.
    QVERIFY(QDir().mkpath(path));
    Medicao m;
    m.setSetor(QStringLiteral("edited"));
    QVERIFY(!m.readHeader(path));
    QCOMPARE(m.headerValues(), Medicao().headerValues());
}

// Values with trailing spaces, accents, an em dash, a euro sign and an LF must come out as one
// "key;value;" CRLF line per key, in key order, in single-byte 1252 bytes.
void TestHeader::writeIsByteExact()
{
    const QString path = m_dir.filePath(QStringLiteral("write.head"));
    QVERIFY(writeFile(path, kInstrumentHeader));
    Medicao m;
    QVERIFY(m.readHeader(path));
    m.setEmpresa_avaliadora(QString::fromUtf8("Acústica & Cia "));
    m.setResponsavel_tecnico(QString::fromUtf8("Eng. Márcio Guimarães "));
    m.setEmpresa_avaliada(QString::fromUtf8("Fundição São João "));
    m.setFuncionario_avaliado(QString::fromUtf8("André Müller "));
    m.setSetor(QString::fromUtf8("Prensas — Linha 2 "));
    m.setObservacoes(QString::fromUtf8("Protetor auricular em uso.\nCusto € 1.200 "));
    QVERIFY(m.writeHeader(path));

    const QByteArray expected =
        "nome_da_medicao;MED00042;\r\n"
        "empresa_avaliadora;Ac\xFAstica & Cia ;\r\n"
        "responsavel_tecnico;Eng. M\xE1rcio Guimar\xE3" "es ;\r\n"
        "empresa_avaliada;Fundi\xE7\xE3o S\xE3o Jo\xE3o ;\r\n"
        "funcionario_avaliado;Andr\xE9 M\xFCller ;\r\n"
        "jornada_de_trabalho;8:0;\r\n"
        "setor;Prensas \x97 Linha 2 ;\r\n"
        "data_medicao;04/03/2024;\r\n"
        "inicio_medicao;07:30:00;\r\n"
        "fim_medicao;16:30:00;\r\n"
        "duracao_medicao;09:00:00;\r\n"
        "periodo_amostragem;1;\r\n"
        "numero_serial_equipamento;NVX2200-01234;\r\n"
        "id_medicao;42;\r\n"
        "taxa_troca;5;\r\n"
        "ponderacao_tempo;s;\r\n"
        "ponderacao_frequencia;a;\r\n"
        "limiar_nivel;80;\r\n"
        "nivel_criterio;90;\r\n"
        "exceedance;115;\r\n"
        "l_calibradorInicial;94.0;\r\n"
        "l_calibradorFinal;94.1;\r\n"
        "observacoes;Protetor auricular em uso.\r\nCusto \x80 1.200 ;\r\n";
    QCOMPARE(readFile(path), expected);
    // headerBytes must give the same bytes writeHeader put on disk.
    QCOMPARE(m.headerBytes(), expected);

    // Reading it back gives the same record, and writing that the same bytes.
    Medicao back;
    QVERIFY(back.readHeader(path));
    // A read of the written file must rebuild the same values, and writing them again must give
    // identical bytes.
    QCOMPARE(back.headerValues(), m.headerValues());
    QVERIFY(back.writeHeader(path));
    QCOMPARE(readFile(path), expected);
}

// writeHeader and rewriteEvaluator only replace an existing file; a missing or empty path fails
// and no file appears.
void TestHeader::writeNeverCreatesFile()
{
    Medicao m;
    const QString path = m_dir.filePath(QStringLiteral("never.head"));
    QVERIFY(!m.writeHeader(path));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!m.writeHeader(QString()));
    QVERIFY(!m.rewriteEvaluator(path, QStringLiteral("a"), QStringLiteral("b")));
    QVERIFY(!QFileInfo::exists(path));
}

// A private folder is used so the listing at the end can show that no temporary or partial file is
// left beside the header.
void TestHeader::failedWriteKeepsOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MED00042.head"));
    QVERIFY(writeFile(path, kInstrumentHeader));
    Medicao m;
    QVERIFY(m.readHeader(path));
    // 3000 characters make the new header larger than the old one, so it cannot fit under a limit
    // of the old file's size.
    m.setObservacoes(QString(3000, QLatin1Char('o')));
    {
        // Room for part of the new content only.
        FileSizeLimit limit(kInstrumentHeader.size());
        QVERIFY(limit.active());
        QVERIFY(!m.writeHeader(path));
        QVERIFY(!m.rewriteEvaluator(path, QString(3000, QLatin1Char('e')), QStringLiteral("t")));
    }
    // After both writes fail, the file still holds the original bytes.
    QCOMPARE(readFile(path), kInstrumentHeader);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("MED00042.head")});
#else
    QSKIP("needs a per-process file size limit");
#endif
}

// "text" is set on the record; "stable" is what every read-back must give. Trailing line breaks
// are dropped ("fim\n\n" becomes "fim"), while a trailing space after a break survives.
void TestHeader::observationsStableOverSaves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stable");
    QTest::newRow("one line") << "Sem anormalidades" << "Sem anormalidades";
    QTest::newRow("two lines") << "linha 1\nlinha 2" << "linha 1\nlinha 2";
    QTest::newRow("blank, as cleared") << " " << " ";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("as the viewer wraps it") << "linha 1\nlinha 2\n " << "linha 1\nlinha 2\n ";
    QTest::newRow("trailing line breaks are the format's") << "fim\n\n" << "fim";
    QTest::newRow("ends with separator") << "a;b;" << "a;b;";
    QTest::newRow("names its own key") << "Sem observacoes" << "Sem observacoes";
    QTest::newRow("key and separator inside") << "ver observacoes;anexo\nobservacoes;" << "ver observacoes;anexo\nobservacoes;";
    QTest::newRow("accents") << QString::fromUtf8("Ruído contínuo — ação") << QString::fromUtf8("Ruído contínuo — ação");
}

// Each round writes m, reads the file into back, checks the observation and then writes back's
// values in the next round, so rounds 1 to 4 all write text that has been through one read.
void TestHeader::observationsStableOverSaves()
{
    QFETCH(QString, text);
    QFETCH(QString, stable);
    const QString path = m_dir.filePath(QStringLiteral("stable.head"));
    QVERIFY(writeFile(path, kInstrumentHeader));
    Medicao m;
    QVERIFY(m.readHeader(path));
    m.setObservacoes(text);
    // From the first read on, text and file stay the same.
    QByteArray settledBytes;
    for (int round = 0; round < 5; ++round) {
        QVERIFY(m.writeHeader(path));
        // Round 0 wrote the unsettled text, so the bytes of round 1 serve as the reference every
        // later round must match.
        if (round == 1)
            settledBytes = readFile(path);
        if (round > 1)
            QCOMPARE(readFile(path), settledBytes);
        Medicao back;
        QVERIFY(back.readHeader(path));
        QCOMPARE(back.observacoes(), stable);
        m = back;
    }
}

// rewriteEvaluator reads the file into the record, then replaces only the evaluating company and
// technician lines on disk, leaving every other byte unchanged.
void TestHeader::rewriteEvaluator()
{
    const QString path = m_dir.filePath(QStringLiteral("stamp.head"));
    QByteArray original = kInstrumentHeader;
    original.replace("empresa_avaliadora; ;", "empresa_avaliadora;Antiga Ltda.;");
    QVERIFY(writeFile(path, original));

    Medicao m;
    QVERIFY(m.rewriteEvaluator(path, QString::fromUtf8("Acústica Nova "), QString::fromUtf8("Téc. Joana ")));
    // The record keeps what it read.
    QCOMPARE(m.empresa_avaliadora(), QStringLiteral("Antiga Ltda."));
    QCOMPARE(m.responsavel_tecnico(), QStringLiteral(" "));
    QCOMPARE(m.nome_da_medicao(), QStringLiteral("MED00042"));

    QByteArray expected = kInstrumentHeader;
    expected.replace("empresa_avaliadora; ;", "empresa_avaliadora;Ac\xFAstica Nova ;");
    // Split so the hex escape does not take in "c", a hex digit.
    expected.replace("responsavel_tecnico; ;", "responsavel_tecnico;T\xE9" "c. Joana ;");
    QCOMPARE(readFile(path), expected);
}

// An empty evaluator is written as a single space; the second half shows writeHeader does the same
// for an empty setor but writes an empty observation as it is.
void TestHeader::emptyEvaluatorIsWrittenAsBlank()
{
    // With no profile stored, the evaluator of the moment is empty; written
    // verbatim it would read back as the key's own name.
    const QString path = m_dir.filePath(QStringLiteral("blank.head"));
    QVERIFY(writeFile(path, kInstrumentHeader));
    Medicao m;
    QVERIFY(m.rewriteEvaluator(path, QString(), QStringLiteral("Tec ")));
    QVERIFY(readFile(path).contains("empresa_avaliadora; ;\r\n"));
    Medicao back;
    QVERIFY(back.readHeader(path));
    QCOMPARE(back.empresa_avaliadora(), QStringLiteral(" "));
    QCOMPARE(back.responsavel_tecnico(), QStringLiteral("Tec "));

    back.setSetor(QString());
    back.setObservacoes(QString());
    QVERIFY(back.writeHeader(path));
    Medicao again;
    QVERIFY(again.readHeader(path));
    QCOMPARE(again.setor(), QStringLiteral(" "));
    QCOMPARE(again.observacoes(), QString());
}

void TestHeader::rewriteEvaluatorLeavesUnreadableFile()
{
#ifdef Q_OS_UNIX
    // A socket exists under the name and cannot be opened even by root; it
    // must not be replaced by a header of blank fields.
    QTemporaryDir dir(QStringLiteral("/tmp/hd"));
    const QString path = dir.filePath(QStringLiteral("s.head"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // sun_path must hold the path and its terminating NUL, hence the short folder template.
    QVERIFY(size_t(native.size()) < sizeof(addr.sun_path));
    memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    // bind creates the socket node at the path.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);

    Medicao m;
    QVERIFY(!m.rewriteEvaluator(path, QStringLiteral("a"), QStringLiteral("b")));
    // The failed rewrite must not have put a regular file in the socket's place.
    QVERIFY(!QFileInfo(path).isFile());
    ::close(fd);
#else
    QSKIP("needs a Unix socket");
#endif
}

// No QApplication is created; the tests use only QtCore classes.
QTEST_APPLESS_MAIN(TestHeader)
#include "tst_header.moc"
