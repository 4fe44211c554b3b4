#include "data/measurementheader.h"

#include "data/textfile.h"

#include <QFile>

namespace {

void chopLineBreaks(QString &text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char('\n'))
        --n;
    text.truncate(n);
}

} // namespace

MeasurementHeader::MeasurementHeader()
{
    for (QString &value : m_values)
        value = QStringLiteral(" ");
    m_values[Medicao::H_jornada_de_trabalho] = QStringLiteral(" : ");
}

QStringList MeasurementHeader::values() const
{
    QStringList out;
    for (const QString &value : m_values)
        out.append(value);
    return out;
}

MeasurementHeader MeasurementHeader::read(const QString &path)
{
    QFile file;
    switch (TextFile::openForReading(path, &file)) {
    case TextFile::ReadStatus::Ok:
        return read(file);
    case TextFile::ReadStatus::Missing:
        return MeasurementHeader();
    default: {
        MeasurementHeader header;
        header.m_status = Status::Unreadable;
        return header;
    }
    }
}

MeasurementHeader MeasurementHeader::read(QIODevice &device)
{
    MeasurementHeader header;
    QString text;
    if (TextFile::readDecoded(device, &text) != TextFile::ReadStatus::Ok) {
        header.m_status = Status::Unreadable;
        return header;
    }
    header.m_status = Status::Read;

    const QStringList &keys = Medicao::headerKeys();
    TextFile::LineReader in(std::move(text));
    while (!in.atEnd()) {
        const QStringView line = in.readLine();
        TextFile::FieldReader fields(line);
        QStringView key;
        if (!fields.next(&key))
            continue;
        int index = 0;
        while (index < keys.size() && key != keys.at(index))
            ++index;
        if (index == keys.size())
            continue;  // another key: ignored

        if (index == Medicao::H_observacoes) {
            // The value runs from the key's ';' to the ';' that closes the
            // entry at the end of the file, over as many lines as it has.
            int start = int(key.data() - line.data() + key.size());
            if (start < line.size() && line.at(start) == QLatin1Char(';'))
                ++start;
            QString obs = in.takeFrom(line.mid(start));
            chopLineBreaks(obs);
            if (obs.endsWith(QLatin1Char(';')))
                obs.chop(1);
            // Line breaks before the closing ';' belong to the format, not to
            // the text: saving and reading again keeps the text as it was.
            chopLineBreaks(obs);
            header.m_values[index] = obs;
            break;
        }
        // The value is the last field; a key without one gives itself.
        QStringView value = fields.last();
        if (value.isNull())
            value = key;
        if (index == Medicao::H_nome_da_medicao && value == QLatin1String("nome_da_medicao"))
            header.m_values[index] = QStringLiteral("NVX_2200_SW");
        else
            header.m_values[index] = value.toString();
    }
    return header;
}
