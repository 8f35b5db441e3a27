#include "desktop/inputfields.h"

#include "settings/numbers.h"

#include <Qt>

namespace InputFields {

bool dropsNumericKey(int key, const QString &text, bool control)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace)
        return false;
    const bool digit = text.size() == 1 && text.at(0).unicode() < 128 && text.at(0).isDigit() && !control;
    const bool characterKey =
        (!text.isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Delete) ||
        (control && key >= Qt::Key_A && key <= Qt::Key_Z);
    return characterKey && !digit;
}

QString enteredNumber(const QString &text, std::int64_t upperBound)
{
    QString result = text;
    // Each test reads the text afresh, as the corrections build on each other.
    if (Numbers::leadingWholeNumber(result) > upperBound)
        result = QString::number(upperBound);
    if (Numbers::leadingWholeNumber(result) < 1)
        result = QStringLiteral("1");
    return result;
}

} // namespace InputFields
