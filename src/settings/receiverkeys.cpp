#include "settings/receiverkeys.h"

#include "settings/generale.h"

#include <array>

namespace ReceiverKeys {

namespace {

Entry receiver(const char *name, const char *defaultValue)
{
    return {Generale::SectionReceiver, QLatin1String(name), QLatin1String(defaultValue)};
}

const std::array<Entry, 10> &table()
{
    // In the order of Key.
    static const std::array<Entry, 10> entries{
        receiver("Porta", "100"),
        receiver("ID_Dis", "1"),
        receiver("CHN1", ""),
        receiver("CHN2", ""),
        receiver("CHN3", ""),
        receiver("CHN4", ""),
        receiver("Suono", ""),
        receiver("PaginaIP", QUORVANTEL_PUBLIC_IP_URL),
        receiver("TentativiAlMinuto", "10"),
        receiver("TimeoutConnessione", "0"),
    };
    return entries;
}

} // namespace

const Entry &entry(Key key)
{
    return table().at(static_cast<std::size_t>(key));
}

Key channelKey(int index)
{
    return static_cast<Key>(static_cast<int>(Key::Channel1) + qBound(0, index, 3));
}

QString read(const SettingsFile &file, Key key)
{
    const Entry &e = entry(key);
    return file.value(e.section, e.name, e.defaultValue).trimmed();
}

bool write(SettingsFile &file, Key key, const QString &value)
{
    const Entry &e = entry(key);
    return file.setValue(e.section, e.name, value);
}

} // namespace ReceiverKeys
