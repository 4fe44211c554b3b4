#include "data/decimaltext.h"

#include <algorithm>
#include <cmath>

namespace DecimalText {

bool parsePlain(const QString &text, double *value)
{
    const int size = text.size();
    const QChar *c = text.constData();
    int i = 0;
    const bool negative = size > 0 && c[0] == QLatin1Char('-');
    if (negative)
        ++i;
    qint64 mantissa = 0;
    // decimals stays -1 until a point is seen, so "12" divides by 10^0, while "12." leaves
    // decimals at 0 and is refused below.
    int digits = 0, decimals = -1;
    for (; i < size; ++i) {
        const ushort u = c[i].unicode();
        if (u >= '0' && u <= '9') {
            mantissa = mantissa * 10 + (u - '0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else if (u == '.' && decimals < 0 && digits > 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // With 15 digits at most, the mantissa stays exact as a double. For example, "85.3" gives
    // mantissa 853 and decimals 1, so 853 / 1e1 = 85.3.
    if (digits == 0 || digits > 15 || decimals == 0 || decimals > 22)
        return false;
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = double(mantissa) / powers[std::max(decimals, 0)];
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool parse(const QString &text, double *value)
{
    if (parsePlain(text, value))
        return true;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace DecimalText
