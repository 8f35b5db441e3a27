#pragma once

#include "settings/settingsfile.h"

#include <QString>

// Every value the receiver keeps in its settings file, with its section and default: the one table
// that start-up, the configuration save, the tests and the transmitter read.
namespace ReceiverKeys {

enum class Key {
    Port,           // [Quorvantel] Porta
    ReceiverNumber, // [Quorvantel] ID_Dis
    Channel1,       // [Quorvantel] CHN1 .. CHN4: command lines of the channels
    Channel2,
    Channel3,
    Channel4,
    Sound,             // [Quorvantel] Suono
    PublicAddressPage, // [Quorvantel] PaginaIP
    RefusalsPerMinute, // [Quorvantel] TentativiAlMinuto
    ConnectionTimeout, // [Quorvantel] TimeoutConnessione
};

struct Entry {
    QString section;
    QString name;
    QString defaultValue;
};

const Entry &entry(Key key);

// The key of channel index 0..3.
Key channelKey(int index);

// The stored value without blanks around it, or the key's default.
QString read(const SettingsFile &file, Key key);
bool write(SettingsFile &file, Key key, const QString &value);

// Default of a remote's "Telecomandi" flag and of its "Rolling Code" value.
inline const QString RemoteEnabledDefault = QStringLiteral("0");
inline const QString RollingCodeDefault = QStringLiteral("1");

} // namespace ReceiverKeys
