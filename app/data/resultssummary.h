#pragma once
#include <QString>

class QIODevice;

// The few results of a ".hist" file that a list of many measurements shows:
// per profile (0 NHO-01, 1 NR-15, 2 Usuário) the dose, the projected dose,
// Lavg and TWA. Read by exactly the rules of Medicao::readResults (a
// repeated line's values come first, a ruido record's continuation line is
// no record of its own), without making the rest of the record.
class ResultsSummary
{
public:
    enum Value { Dose, DoseProjetada, Lavg, Twa, ValueCount };
    static constexpr int ProfileCount = 3;

    // Missing or unreadable file: read() is false and every value empty.
    static ResultsSummary read(const QString &path);
    static ResultsSummary read(QIODevice &device);

    bool isRead() const { return m_read; }
    // The value as stored, or an empty text when the file has none (where
    // Medicao holds its placeholder " ").
    QString value(Value which, int profile) const { return m_values[which][profile]; }
    void setValue(Value which, int profile, const QString &text) { m_values[which][profile] = text; }
    void setRead(bool read) { m_read = read; }

    // "dose", "dose_projetada", "lavg", "twa": the keys of the file.
    static const char *key(Value which);

private:
    bool m_read = false;
    QString m_values[ValueCount][ProfileCount];
};
