// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "settings/settingsfile.h"

#include <QString>

#include <cstdint>
#include <optional>

// Every value the receiver keeps in its settings file, with its section and default: the one table
// that start-up, the configuration save, the tests and the transmitter read.
class ReceiverKeys
{
public:
    ReceiverKeys() = delete;

    static constexpr int RemoteCount = 128;

    static inline const QString SectionReceiver = QStringLiteral("Quorvantel");
    static inline const QString SectionRemotes = QStringLiteral("Telecomandi");
    static inline const QString SectionRollingCode = QStringLiteral("Rolling Code");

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

    static const Entry &entry(Key key);

    // The key of channel index 0..3.
    static Key channelKey(int index);

    // The stored value without blanks around it, or the key's default.
    static QString read(const SettingsFile &file, Key key);
    static bool write(SettingsFile &file, Key key, const QString &value);

    // Default of a remote's "Telecomandi" flag and of its "Rolling Code" value.
    static inline const QString RemoteEnabledDefault = QStringLiteral("0");
    static inline const QString RollingCodeDefault = QStringLiteral("1");

    // Remote number n (1..128) as its settings key: "001" ... "128".
    static QString remoteKey(int remoteNumber);

    // ---- Readings of the stored texts: every number the receiver takes from text is read here ----

    // A "Telecomandi" value: exactly "0" is disabled, anything else (empty included) enabled.
    static bool readsAsEnabled(const QString &value);

    // A "Rolling Code" value: a numeric text rounded down; outside the signed 32-bit range the code stays
    // `previous`; anything not numeric gives 1.
    static std::int32_t rollingCodeReading(const QString &value, std::int32_t previous);

    // The receiver number as the frame judgement compares it: the leading whole number of the text.
    static std::int64_t receiverNumberFromText(const QString &text);

    // The port text read as a whole number (a numeric text rounded to the nearest whole number, halves
    // to even); nullopt when it is not a number or does not fit 32 bits.
    static std::optional<std::int32_t> portFromText(const QString &text);

    // The port text as the configuration save stores it: "100" when it is not a number, "65535" above
    // that, "1" below 1, otherwise the text as it stands. Each test reads the result of the one before.
    static QString correctedPortText(const QString &text);

    // The idle time-out of a connection in seconds from the settings text: a leading whole number, at
    // most MaxIdleTimeoutSeconds; 0 (never) for anything else, a negative number included.
    static constexpr int MaxIdleTimeoutSeconds = 24 * 60 * 60;
    static int idleTimeoutFromText(const QString &text);

    // The refused frames an address may send within 60 s, from the settings text, read the same way:
    // at most MaxRefusalsPerMinute; 0 (no limit) for anything else.
    static constexpr int MaxRefusalsPerMinute = 1000000;
    static int refusalLimitFromText(const QString &text);
};
