/*
 * Writes JSON text by hand so keys come out in insertion order. Each add stores one Entry:
 * strings, numbers, booleans, null and string arrays are rendered to text immediately, while
 * nested objects and arrays of objects are kept as JsonObject values. toJson calls render or
 * renderArray, which recurse through them with growing indentation. jsonString escapes every key
 * and string value. headerJson pairs a record's header values with its header keys by index.
 */
#include "cli/json.h"

#include "data/medicao.h"

#include <QLocale>

#include <cmath>

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // Iterates UTF-16 code units; surrogates are at or above 0xA0, so they are copied unchanged
    // and pairs stay intact.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void JsonObject::appendLeaf(const QString &key, const QString &json)
{
    Entry e;
    e.key = key;
    e.leaf = json;
    m_entries.append(e);
}

void JsonObject::add(const QString &key, const QString &value)
{
    appendLeaf(key, jsonString(value));
}

void JsonObject::add(const QString &key, const QVector<QString> &values)
{
    QString text = QStringLiteral("[");
    // A string array stays on one line, elements separated by ", ".
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            text += QLatin1String(", ");
        text += jsonString(values.at(i));
    }
    text += QLatin1Char(']');
    appendLeaf(key, text);
}

void JsonObject::addNull(const QString &key)
{
    appendLeaf(key, QStringLiteral("null"));
}

void JsonObject::add(const QString &key, const JsonObject &object)
{
    Entry e;
    e.key = key;
    // The one-element vector is what render tests with isEmpty to tell a nested object from a
    // leaf.
    e.object = {object};
    m_entries.append(e);
}

void JsonObject::add(const QString &key, double number)
{
    // Shortest text that reads back as the same double: 0.1 gives "0.1"; NaN and infinities give
    // null.
    appendLeaf(key, std::isfinite(number) ? QString::number(number, 'g', QLocale::FloatingPointShortest)
                                          : QStringLiteral("null"));
}

void JsonObject::add(const QString &key, int number)
{
    appendLeaf(key, QString::number(number));
}

void JsonObject::addBool(const QString &key, bool value)
{
    appendLeaf(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void JsonObject::add(const QString &key, const QVector<JsonObject> &objects)
{
    Entry e;
    e.key = key;
    e.objects = objects;
    e.isArray = true;
    m_entries.append(e);
}

QString JsonObject::renderArray(const QVector<JsonObject> &objects, int indent)
{
    // An empty array stays inline as [].
    if (objects.isEmpty())
        return QStringLiteral("[]");
    // Elements sit one level deeper than the bracket: at indent 0 they get two spaces and the
    // closing ] starts the line.
    const QString pad(2 * (indent + 1), QLatin1Char(' '));
    QString out = QStringLiteral("[\n");
    for (int i = 0; i < objects.size(); ++i) {
        out += pad + objects.at(i).render(indent + 1);
        out += i + 1 < objects.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += QString(2 * indent, QLatin1Char(' ')) + QLatin1Char(']');
    return out;
}

QByteArray JsonObject::toJson(const QVector<JsonObject> &objects)
{
    return (renderArray(objects, 0) + QLatin1Char('\n')).toUtf8();
}

QString JsonObject::render(int indent) const
{
    const QString pad(2 * (indent + 1), QLatin1Char(' '));
    QString out = QStringLiteral("{\n");
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        // isArray is checked first, so an empty object array still renders [] instead of falling
        // through to the empty leaf.
        out += pad + jsonString(e.key) + QLatin1String(": ")
               + (e.isArray ? renderArray(e.objects, indent + 1)
                  : e.object.isEmpty() ? e.leaf : e.object.first().render(indent + 1));
        out += i + 1 < m_entries.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += QString(2 * indent, QLatin1Char(' ')) + QLatin1Char('}');
    return out;
}

QByteArray JsonObject::toJson() const
{
    return (render(0) + QLatin1Char('\n')).toUtf8();
}

JsonObject headerJson(const Medicao &record)
{
    JsonObject header;
    const QStringList values = record.headerValues();
    // Keys and values are paired by index, so headerValues must hold at least HeaderFieldCount
    // entries in the same order as headerKeys.
    for (int i = 0; i < Medicao::HeaderFieldCount; ++i)
        header.add(Medicao::headerKeys().at(i), values.at(i));
    return header;
}
