/*
 * Folds text to lower case without accents, builds a measurement's search key from that folding,
 * and decides whether a measurement passes a text and date filter. The fold of characters below
 * 0x250 is computed once into a table; fold() uses a direct path for ASCII, the table for the rest
 * of that range, and normalization for anything above it. The constructor folds the query once and
 * primes a case-sensitive matcher. A search key is folded the same way, so a case-sensitive search
 * ignores case and accents.
 */
#include "viewer/archivefilter.h"

#include "viewer/archivelisting.h"

#include <array>

namespace {

constexpr QChar kSeparator = QChar(0x1F);  // never in a folded text: fold() makes it a space
constexpr int kTableSize = 0x0250;          // Latin-1 and Latin Extended-A and -B

// One character folded: its compatibility decomposition without marks, in
// lower case; control characters count as spaces.
QString foldOne(QChar c)
{
    // Folding these to a space also turns the 0x1F separator into a space, so a typed text can
    // never contain it.
    if (c.category() == QChar::Other_Control)
        return QStringLiteral(" ");
    QString out;
    for (const QChar d : QString(c).normalized(QString::NormalizationForm_KD)) {
        const QChar::Category category = d.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            out += d;
    }
    return out.toCaseFolded();
}

// The characters of Portuguese and Spanish texts, folded once.
const std::array<QString, kTableSize> &foldTable()
{
    // A function-local static is built on first use, and C++ makes that initialization
    // thread-safe.
    static const std::array<QString, kTableSize> table = [] {
        std::array<QString, kTableSize> t;
        for (int c = 0; c < kTableSize; ++c)
            t[size_t(c)] = foldOne(QChar(c));
        return t;
    }();
    return table;
}

} // namespace

ArchiveFilter::ArchiveFilter(const QString &text, const QDate &from, const QDate &to)
    : m_text(fold(text))
    , m_matcher(m_text, Qt::CaseSensitive)
    , m_from(from)
    , m_to(to)
{
}

QString ArchiveFilter::fold(const QString &text)
{
    const std::array<QString, kTableSize> &table = foldTable();
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u < 0x80) {
            // ASCII, the most of any text, without a lookup.
            // Line breaks and other controls count as spaces.
            if (u >= 'A' && u <= 'Z')
                out += QChar(u + ('a' - 'A'));
            else if (u < 0x20 || u == 0x7F)
                out += QLatin1Char(' ');
            else
                out += c;
        } else if (u < kTableSize) {
            out += table[u];
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Both halves of a valid pair are decomposed and case folded together, as one
            // character.
            out += text.mid(i, 2).normalized(QString::NormalizationForm_KD).toCaseFolded();
            ++i;
        } else {
            out += foldOne(c);
        }
    }
    return out;
}

QString ArchiveFilter::searchKey(const StoredMeasurement &m)
{
    QString key;
    for (const Medicao::HeaderField field :
         {Medicao::H_nome_da_medicao, Medicao::H_empresa_avaliadora, Medicao::H_empresa_avaliada,
          Medicao::H_responsavel_tecnico, Medicao::H_funcionario_avaliado, Medicao::H_setor,
          Medicao::H_numero_serial_equipamento, Medicao::H_observacoes}) {
        // Folded fields never contain the separator, so a match cannot run across two fields.
        key += kSeparator;
        key += fold(m.value(field));
    }
    return key;
}

bool ArchiveFilter::matches(const QString &key, const QDate &date) const
{
    if (m_from.isValid() || m_to.isValid()) {
        // With from 01/03/2024 and no to, 15/03/2024 passes while an invalid date fails.
        if (!date.isValid() || (m_from.isValid() && date < m_from) || (m_to.isValid() && date > m_to))
            return false;
    }
    return m_text.isEmpty() || m_matcher.indexIn(key) >= 0;
}

bool ArchiveFilter::matches(const StoredMeasurement &measurement) const
{
    // An empty text never reads the key, so building it is skipped.
    return matches(m_text.isEmpty() ? QString() : searchKey(measurement),
                   ArchiveListing::dateCell(measurement.value(Medicao::H_data_medicao)));
}
