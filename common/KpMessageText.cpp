#include "KpMessageText.h"

namespace KpPLUGIN {

QString KpMessageText::fill(const QString& pattern, const QStringList& values)
{
    QString out;
    out.reserve(pattern.size());
    const qsizetype length = pattern.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= length || !pattern.at(i + 1).isDigit()
            || pattern.at(i + 1) == QLatin1Char('0')) {
            out += c;
            continue;
        }
        int number = pattern.at(i + 1).digitValue();
        qsizetype used = 1;
        if (i + 2 < length && pattern.at(i + 2).isDigit()) {
            const int two = number * 10 + pattern.at(i + 2).digitValue();
            if (two <= values.size()) {
                number = two;
                used = 2;
            }
        }
        if (number > values.size()) {
            out += c;
            continue;
        }
        out += values.at(number - 1);
        i += used;
    }
    return out;
}

} // namespace KpPLUGIN
