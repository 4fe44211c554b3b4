#include "data/medicao.h"

#include "data/measurementheader.h"
#include "data/textfile.h"
#include "platform/localpaths.h"
#include "platform/privatefolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <climits>

namespace {

const QString kBlank = QStringLiteral(" ");

// Sample and result values repeat a great deal (levels are whole tenths of a
// decibel, the pause column holds two marks), so within one read equal texts
// share one QString. That saves most of the allocations and memory of a long
// file; implicit sharing keeps it invisible to the record's users. The table
// grows with the distinct texts, up to a bound and only while they repeat;
// past that, texts are copied.
class Interner
{
public:
    // A text of n characters holds at most (n + 1) / 2 fields, so a table of
    // n slots or more is never too full to take a text before the text ends:
    // a small file shares exactly what the full-sized table would share,
    // without paying for one.
    explicit Interner(int textSize) : m_slots(initialSlots(textSize)) {}

    QString get(QStringView text)
    {
        if (text.size() > kMaxLength)
            return text.toString();
        const uint mask = uint(m_slots.size()) - 1;
        uint i = qHash(text) & mask;
        while (!m_slots[int(i)].isNull()) {
            if (m_slots[int(i)] == text) {
                ++m_hits;
                return m_slots[int(i)];
            }
            i = (i + 1) & mask;
        }
        QString copy = text.toString();
        if (m_used < uint(m_slots.size()) / 2) {
            m_slots[int(i)] = copy;
            // Grows only while texts do repeat: a table of texts seen once
            // would cost memory and save none.
            if (++m_used == uint(m_slots.size()) / 2 && m_slots.size() < kMaxSlots && m_hits >= m_used)
                grow();
        }
        return copy;
    }

private:
    static int initialSlots(int textSize)
    {
        int size = 16;
        while (size < textSize && size < kInitialSlots)
            size *= 2;
        return size;
    }

    void grow()
    {
        const QVector<QString> old = m_slots;
        m_slots = QVector<QString>(old.size() * 2);
        const uint mask = uint(m_slots.size()) - 1;
        for (const QString &s : old) {
            if (s.isNull())
                continue;
            uint i = qHash(s) & mask;
            while (!m_slots[int(i)].isNull())
                i = (i + 1) & mask;
            m_slots[int(i)] = s;
        }
    }

    static constexpr int kInitialSlots = 4096;
    static constexpr int kMaxSlots = 1 << 18;
    static constexpr int kMaxLength = 24;
    QVector<QString> m_slots;
    uint m_used = 0;
    uint m_hits = 0;
};

// Opens a file for one of the readers that leave the record untouched when
// it is missing or cannot be read (not a regular file, larger than
// TextFile::maxFileSize(), not to be opened).
bool openFile(const QString &path, QFile *file)
{
    return TextFile::openForReading(path, file) == TextFile::ReadStatus::Ok;
}

bool readText(QIODevice &device, QString *text)
{
    return TextFile::readDecoded(device, text) == TextFile::ReadStatus::Ok;
}

// Values of a key that several lines carry go in front of those of the lines
// before, block by block: the last line's values come first. Built by
// appending and turning the blocks round once at the end, which keeps a file
// of many such lines linear where inserting at the front would not be.
class FrontBlocks
{
public:
    // Up to `most` further fields of the line form one block.
    int add(TextFile::FieldReader &fields, int most, Interner &shared)
    {
        int n = 0;
        QStringView field;
        while (n < most && fields.next(&field)) {
            m_values.append(shared.get(field));
            ++n;
        }
        if (n > 0)
            m_sizes.append(n);
        return n;
    }

    // The blocks, last one first, followed by the placeholders.
    QVector<QString> take(int placeholders, const QString &blank)
    {
        std::reverse(m_values.begin(), m_values.end());
        auto it = m_values.begin();
        for (int k = m_sizes.size() - 1; k >= 0; --k) {
            std::reverse(it, it + m_sizes[k]);
            it += m_sizes[k];
        }
        for (int i = 0; i < placeholders; ++i)
            m_values.append(blank);
        QVector<QString> out;
        out.swap(m_values);
        m_sizes.clear();
        return out;
    }

private:
    QVector<QString> m_values;
    QVector<int> m_sizes;
};

int indexOf(const QStringList &keys, QStringView key)
{
    for (int i = 0; i < keys.size(); ++i) {
        if (key == keys.at(i))
            return i;
    }
    return -1;
}

const QStringList &configDefaults()
{
    static const QStringList defaults = {
        QStringLiteral("nvx2200_01_00000"), QStringLiteral("0"), QStringLiteral("5"),
        QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("80"),
        QStringLiteral("90"), QStringLiteral("115"), QStringLiteral("0"),
        QStringLiteral("8:0"), QStringLiteral("6"), QStringLiteral("00/00/00"),
        QStringLiteral("00:00:00"), QStringLiteral("94.0"), QStringLiteral("0"),
        QStringLiteral("114.0"), QStringLiteral("2948056.5"), QStringLiteral("2951434.5"),
        QStringLiteral("1"), QStringLiteral("00:00:00"), QStringLiteral("00/00/0000"),
        QStringLiteral("00:00:00"), QStringLiteral("00:00:00"), QStringLiteral("1"),
        QStringLiteral("00/00/00"), QStringLiteral("00:00:00"), QStringLiteral("00:00:00"),
        QStringLiteral("0"),
    };
    return defaults;
}

// A header read from a file or a device into a record: a missing file
// leaves it as it was, an unreadable one clears it.
bool takeHeader(const MeasurementHeader &header, QString (&values)[Medicao::HeaderFieldCount])
{
    if (header.status() == MeasurementHeader::Status::Missing)
        return false;
    for (int i = 0; i < Medicao::HeaderFieldCount; ++i)
        values[i] = header.value(Medicao::HeaderField(i));
    return header.status() == MeasurementHeader::Status::Read;
}

} // namespace

const QStringList &Medicao::headerKeys()
{
    static const QStringList keys = {
        QStringLiteral("nome_da_medicao"), QStringLiteral("empresa_avaliadora"),
        QStringLiteral("responsavel_tecnico"), QStringLiteral("empresa_avaliada"),
        QStringLiteral("funcionario_avaliado"), QStringLiteral("jornada_de_trabalho"),
        QStringLiteral("setor"), QStringLiteral("data_medicao"),
        QStringLiteral("inicio_medicao"), QStringLiteral("fim_medicao"),
        QStringLiteral("duracao_medicao"), QStringLiteral("periodo_amostragem"),
        QStringLiteral("numero_serial_equipamento"), QStringLiteral("id_medicao"),
        QStringLiteral("taxa_troca"), QStringLiteral("ponderacao_tempo"),
        QStringLiteral("ponderacao_frequencia"), QStringLiteral("limiar_nivel"),
        QStringLiteral("nivel_criterio"), QStringLiteral("exceedance"),
        QStringLiteral("l_calibradorInicial"), QStringLiteral("l_calibradorFinal"),
        QStringLiteral("observacoes"),
    };
    return keys;
}

const QStringList &Medicao::profileResultKeys()
{
    static const QStringList keys = {
        QStringLiteral("dose"), QStringLiteral("dose_projetada"), QStringLiteral("lavg"),
        QStringLiteral("ne"), QStringLiteral("nen"), QStringLiteral("twa"),
        QStringLiteral("filtro"), QStringLiteral("ponderacao_tempo"), QStringLiteral("lmax"),
        QStringLiteral("tlmax"), QStringLiteral("lmin"), QStringLiteral("tlmin"),
        QStringLiteral("ptwa"), QStringLiteral("exp"),
    };
    return keys;
}

const QStringList &Medicao::sampleColumnKeys()
{
    static const QStringList keys = {
        QStringLiteral("amostra_tempo"), QStringLiteral("amostra_pausa"),
        QStringLiteral("amostra_leq_nho"), QStringLiteral("amostra_pico_nho"),
        QStringLiteral("amostra_lavg_nr"), QStringLiteral("amostra_coluna_6"),
        QStringLiteral("amostra_pico_nr"), QStringLiteral("amostra_lavg_usuario"),
        QStringLiteral("amostra_leq_usuario"), QStringLiteral("amostra_pico_usuario"),
    };
    return keys;
}

const QStringList &Medicao::configKeys()
{
    static const QStringList keys = {
        QStringLiteral("cfg_id"), QStringLiteral("cfg_linha_2"),
        QStringLiteral("cfg_taxa_troca"), QStringLiteral("cfg_ponderacao_tempo"),
        QStringLiteral("cfg_ponderacao_frequencia"), QStringLiteral("cfg_limiar_nivel"),
        QStringLiteral("cfg_nivel_criterio"), QStringLiteral("cfg_exceedance"),
        QStringLiteral("cfg_linha_9"), QStringLiteral("cfg_jornada"),
        QStringLiteral("cfg_periodo_amostragem"), QStringLiteral("cfg_data"),
        QStringLiteral("cfg_hora"), QStringLiteral("cfg_linha_14"),
        QStringLiteral("cfg_linha_15"), QStringLiteral("cfg_linha_16"),
        QStringLiteral("cfg_linha_17"), QStringLiteral("cfg_linha_18"),
        QStringLiteral("cfg_linha_19"), QStringLiteral("cfg_linha_20"),
        QStringLiteral("cfg_linha_21"), QStringLiteral("cfg_almoco_inicio"),
        QStringLiteral("cfg_almoco_duracao"), QStringLiteral("cfg_linha_24"),
        QStringLiteral("cfg_programa_data"), QStringLiteral("cfg_programa_inicio"),
        QStringLiteral("cfg_programa_fim"), QStringLiteral("cfg_linha_28"),
    };
    return keys;
}

Medicao::Medicao()
{
    clearHeader();
    clearResults();
    for (QVector<QString> &column : m_amostra)
        column = QVector<QString>{kBlank};
    const QStringList &defaults = configDefaults();
    for (int i = 0; i < ConfigLineCount; ++i)
        m_config[i] = defaults.at(i);
}

QStringList Medicao::headerValues() const
{
    QStringList values;
    for (const QString &value : m_header)
        values.append(value);
    return values;
}

QStringList Medicao::configLines() const
{
    QStringList lines;
    for (const QString &line : m_config)
        lines.append(line);
    return lines;
}

// ---------------------------------------------------------------- header

void Medicao::clearHeader()
{
    const MeasurementHeader cleared;
    for (int i = 0; i < HeaderFieldCount; ++i)
        m_header[i] = cleared.value(HeaderField(i));
}

bool Medicao::readHeader(const QString &path)
{
    return takeHeader(MeasurementHeader::read(path), m_header);
}

bool Medicao::readHeader(QIODevice &device)
{
    return takeHeader(MeasurementHeader::read(device), m_header);
}

QString Medicao::headerText(const QString &empresaAvaliadora,
                            const QString &responsavelTecnico) const
{
    const QStringList &keys = headerKeys();
    QString text;
    for (int i = 0; i < HeaderFieldCount; ++i) {
        const QString &value = i == H_empresa_avaliadora  ? empresaAvaliadora
                               : i == H_responsavel_tecnico ? responsavelTecnico
                                                            : m_header[i];
        text += keys.at(i);
        text += QLatin1Char(';');
        // An empty value would read back as its key ("empresa_avaliadora;;"
        // gives "empresa_avaliadora"): write the cleared value instead. The
        // observations read an empty value back as empty, so they stay as
        // they are.
        text += value.isEmpty() && i != H_observacoes ? kBlank : value;
        text += QLatin1String(";\n");
    }
    return text;
}

QByteArray Medicao::headerBytes() const
{
    return TextFile::encodeCrLf(headerText(m_header[H_empresa_avaliadora],
                                           m_header[H_responsavel_tecnico]));
}

bool Medicao::writeHeader(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return TextFile::write(path, headerText(m_header[H_empresa_avaliadora],
                                            m_header[H_responsavel_tecnico]));
}

bool Medicao::rewriteEvaluator(const QString &path, const QString &empresaAvaliadora,
                               const QString &responsavelTecnico)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // A header that cannot be read is left alone rather than overwritten with
    // blank fields.
    if (!readHeader(path))
        return false;
    return TextFile::write(path, headerText(empresaAvaliadora, responsavelTecnico));
}

// ---------------------------------------------------------------- results

void Medicao::clearResults()
{
    for (QVector<QString> &values : m_perfil)
        values = QVector<QString>{kBlank, kBlank, kBlank};
    m_freq = QVector<QString>{kBlank};
    m_ruido = QVector<QString>{kBlank};
    m_exceedanceCount = kBlank;
    m_exceedanceTempo = kBlank;
    m_exceedanceCountUser = kBlank;
    m_exceedanceTempoUser = kBlank;
}

bool Medicao::readResults(const QString &path)
{
    QFile file;
    return openFile(path, &file) && readResults(file);
}

bool Medicao::readResults(QIODevice &device)
{
    QString text;
    if (!readText(device, &text))
        return false;
    clearResults();

    const QStringList &keys = profileResultKeys();
    Interner shared(text.size());
    TextFile::LineReader in(std::move(text));
    in.readLine(); // title
    FrontBlocks perfil[ProfileResultCount];
    FrontBlocks freq;
    // The number of bands read so far decides whether a ruido record
    // continues on the next line.
    int freqValues = 0;
    const auto lastOr = [](TextFile::FieldReader &fields, QStringView key) {
        const QStringView last = fields.last();
        return (last.isNull() ? key : last).toString();
    };
    while (!in.atEnd()) {
        TextFile::FieldReader fields(in.readLine());
        QStringView key;
        if (!fields.next(&key))
            continue;

        const int profileKey = indexOf(keys, key);
        if (profileKey >= 0) {
            // A short line fills what it has; the placeholders stay behind.
            perfil[profileKey].add(fields, 3, shared);
        } else if (key == QLatin1String("exceedanceCount")) {
            m_exceedanceCount = lastOr(fields, key);
        } else if (key == QLatin1String("exceedanceTempo")) {
            m_exceedanceTempo = lastOr(fields, key);
        } else if (key == QLatin1String("exceedanceCountUser")) {
            m_exceedanceCountUser = lastOr(fields, key);
        } else if (key == QLatin1String("exceedanceTempoUser")) {
            m_exceedanceTempoUser = lastOr(fields, key);
        } else if (key == QLatin1String("freq")) {
            freqValues += freq.add(fields, INT_MAX, shared);
        } else if (key == QLatin1String("ruido")) {
            QVector<QString> levels;
            QStringView field;
            while (fields.next(&field))
                levels.append(shared.get(field));
            // The instrument splits the band levels over two lines, the second
            // without a key; it carries bands 9 onwards. After a first line of
            // fewer than 8 levels the rest follows them.
            if (levels.size() != freqValues && !in.atEnd()) {
                TextFile::FieldReader more(in.readLine());
                const int at = qMin(8, levels.size());
                QVector<QString> tail = levels.mid(at);
                levels.resize(at);
                while (more.next(&field))
                    levels.append(shared.get(field));
                levels.append(tail);
            }
            levels.append(kBlank);
            m_ruido.swap(levels);
        }
    }
    for (int i = 0; i < ProfileResultCount; ++i)
        m_perfil[i] = perfil[i].take(3, kBlank);
    m_freq = freq.take(1, kBlank);
    return true;
}

// ---------------------------------------------------------------- samples

bool Medicao::readSamples(const QString &path)
{
    QFile file;
    return openFile(path, &file) && readSamples(file);
}

bool Medicao::readSamples(QIODevice &device)
{
    QString text;
    if (!readText(device, &text))
        return false;

    // Room for one sample per line, but never more than the text can hold:
    // a sample line has ten fields, nine separators and a line end, so at
    // least 20 characters. A file of empty lines reserves nothing for them.
    const int lines = int(QStringView(text).count(QLatin1Char('\n'))) + 1;
    const int room = qMin(lines, text.size() / 20 + 1);
    for (QVector<QString> &column : m_amostra) {
        column.clear();
        column.reserve(room);
    }
    Interner shared(text.size());
    TextFile::LineReader in(std::move(text));
    in.readLine(); // title
    QStringView values[SampleColumnCount];
    while (!in.atEnd()) {
        TextFile::FieldReader fields(in.readLine());
        int n = 0;
        while (n < SampleColumnCount && fields.next(&values[n]))
            ++n;
        if (n == 0)
            continue;
        if (values[0] == QLatin1String("dados"))
            break;
        if (n < SampleColumnCount)
            continue;
        // The time labels are all different; no point in sharing them.
        m_amostra[0].append(values[0].toString());
        for (int c = 1; c < SampleColumnCount; ++c)
            m_amostra[c].append(shared.get(values[c]));
    }
    // Give back a reservation the file did not fill (lines that were not
    // samples); a close fit is kept rather than copied again.
    if (m_amostra[0].size() < room / 2) {
        for (QVector<QString> &column : m_amostra)
            column.squeeze();
    }
    return true;
}

// ---------------------------------------------------------------- configuration

bool Medicao::readConfig(const QString &path)
{
    QFile file;
    return openFile(path, &file) && readConfig(file);
}

bool Medicao::readConfig(QIODevice &device)
{
    QString text;
    if (!readText(device, &text))
        return false;
    // The first 28 non-empty lines; the rest of the file is not looked at.
    QString lines[ConfigLineCount];
    int found = 0;
    TextFile::LineReader in(std::move(text));
    while (found < ConfigLineCount && !in.atEnd()) {
        const QStringView line = in.readLine();
        if (!line.isEmpty())
            lines[found++] = line.toString();
    }
    if (found < ConfigLineCount)
        return false;
    for (int i = 0; i < ConfigLineCount; ++i)
        m_config[i] = lines[i];
    return true;
}

QByteArray Medicao::configBytes() const
{
    QString text;
    for (const QString &line : m_config) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return TextFile::encode(text);
}

bool Medicao::saveConfig(const QString &path)
{
    const QByteArray bytes = configBytes();

    // The instrument's file first, replaced by a complete copy renamed over
    // it (never deleted beforehand). The local copy records what the
    // instrument holds, so it follows only a write that succeeded.
    if (path.isEmpty() || !TextFile::writeBytes(path, bytes))
        return false;
    const QString local = LocalPaths::localConfigFile();
    PrivateFolder::ensure(QFileInfo(local).absolutePath());
    if (!TextFile::writeBytes(local, bytes))
        qWarning().noquote() << "cannot write the local copy of the configuration:" << local;
    return true;
}
