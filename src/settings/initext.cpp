#include "initext.h"

// Interim implementation; replaced by the full reader and writer.
namespace IniText {

std::optional<QString> value(const QByteArray &, const QString &, const QString &)
{
    return std::nullopt;
}

QByteArray withValue(const QByteArray &fileText, const QString &, const QString &, const QString &)
{
    return fileText;
}

} // namespace IniText
