#include "platform/localformats.h"

#include <QCoreApplication>

namespace LocalFormats {

QString dateFormat()
{
    //: The date as QDate::toString writes it: MM/dd/yyyy in English.
    return QCoreApplication::translate("QObject", "dd/MM/yyyy");
}

QString timeFormat()
{
    return QStringLiteral("HH:mm:ss");
}

QString date(const QDate &date)
{
    return date.isValid() ? date.toString(dateFormat()) : QString();
}

QString time(const QTime &time)
{
    return time.isValid() ? time.toString(timeFormat()) : QString();
}

QString dateTime(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    return date(when.date()) + QLatin1Char(' ') + time(when.time());
}

QString instrumentDate(const QString &text)
{
    const QDate parsed = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    return parsed.isValid() ? date(parsed) : text;
}

bool decimalComma()
{
    //: The decimal mark of numbers: "," in Portuguese and Spanish, "." in English.
    return QCoreApplication::translate("QObject", ",") == QLatin1String(",");
}

} // namespace LocalFormats
