#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A small JSON writer that keeps keys in the order they are added (the file
// order of the fields), which a QJsonObject would sort away.
class JsonObject
{
public:
    void add(const QString &key, const QString &value);
    void add(const QString &key, const QVector<QString> &values);
    void add(const QString &key, const JsonObject &object);
    void addNull(const QString &key);
    // Numbers unrounded, in the shortest text that reads back the same
    // double; NaN and infinities as null.
    void add(const QString &key, double number);
    void add(const QString &key, int number);
    void addBool(const QString &key, bool value);
    void add(const QString &key, const QVector<JsonObject> &objects);

    // An array of objects, as a document.
    static QByteArray toJson(const QVector<JsonObject> &objects);

    // Two-space indentation, arrays on one line, UTF-8, final line break.
    QByteArray toJson() const;

private:
    QString render(int indent) const;
    void appendLeaf(const QString &key, const QString &json);
    static QString renderArray(const QVector<JsonObject> &objects, int indent);
    struct Entry
    {
        QString key;
        QString leaf;                // a string or array, already as JSON text
        QVector<JsonObject> object;  // or a nested object (one element)
        QVector<JsonObject> objects; // or an array of objects (isArray)
        bool isArray = false;
    };
    QVector<Entry> m_entries;
};

QString jsonString(const QString &text);

class Medicao;
// The 23 header fields of a record by their keys, in file order ("cabecalho"
// of dump and identify).
JsonObject headerJson(const Medicao &record);
