// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The one text that enrols a transmitter for a keyed remote, shown by the receiver as a QR code:
//
//   quorvantel://HOST:PORT/enrol?receiver=N&remote=R&code=K&key=BASE32
//
// HOST is a host name or address (an IPv6 address in brackets), PORT the receiver's TCP port,
// N the receiver number, R the remote (1..128), K the next code the receiver expects from it, and the
// key its 32 bytes in base32 (RFC 4648, upper case, no padding), as authenticator apps take keys.
class EnrolmentUri
{
public:
    EnrolmentUri() = delete;

    static constexpr char Scheme[] = "quorvantel";
    static constexpr char Path[] = "/enrol";

    struct Enrolment {
        QString host;
        int port = 0;
        std::int32_t receiverNumber = 0;
        int remote = 0;
        std::int32_t nextCode = 0;
        QByteArray key;

        friend bool operator==(const Enrolment &, const Enrolment &) = default;
    };

    // The URI of an enrolment; an empty text when a value is outside its range or the host is not a valid
    // host name or address.
    static QString build(const Enrolment &enrolment);

    struct ParseResult {
        std::optional<Enrolment> enrolment;
        QString error; // one line in English, naming what is wrong; empty when parsed
    };

    // Reads a URI that build() made. Refuses any other scheme or path, a missing or repeated value, a
    // value out of range and a key that is not 32 bytes; names that are not known are ignored, so that a
    // later receiver may add some.
    static ParseResult parse(const QString &uri);

    // RFC 4648 base32: upper case, no padding.
    static QString toBase32(const QByteArray &bytes);
    // Either case; blanks and "=" padding ignored; nullopt for any other character or a length that no
    // byte string encodes to.
    static std::optional<QByteArray> fromBase32(const QString &text);
};
