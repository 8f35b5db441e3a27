#include "settings/numbers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Numbers {

std::optional<double> numericValue(const QString &text)
{
    // ASCII digits and blanks only: other scripts' digits and spaces are not numbers here.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[ \t\r\n\v\f]*([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)((?:[eE][+-]?[0-9]+)?)[ \t\r\n\v\f]*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = (match.captured(1) + match.captured(2) + match.captured(3)).toDouble(&ok);
    if (ok)
        return value;
    // The text is a well-formed number, so a refusal means its magnitude is out of reach of a double.
    // Too large reads as an infinity (never inside any range); too small as the nearest value that
    // keeps its sign, so that rounding down still gives -1 for a tiny negative number.
    const bool negative = match.captured(1) == QLatin1String("-");
    if (std::isinf(value))
        return value;
    if (!match.captured(2).contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return 0.0;
    const double tiny = std::numeric_limits<double>::denorm_min();
    return negative ? -tiny : tiny;
}

std::int64_t leadingWholeNumber(const QString &text)
{
    constexpr std::int64_t Limit = Saturation;
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Past the limit the number stays at the limit: no overflow, and the same answer for
        // every overlong run of digits.
        value = value > (Limit - 9) / 10 ? Limit : value * 10 + (text.at(i).unicode() - u'0');
    }
    return negative ? -value : value;
}

} // namespace Numbers
