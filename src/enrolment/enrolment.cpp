// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "enrolment/enrolment.h"

#include "enrolment/qrcode.h"
#include "frame/commandframe.h"
#include "frame/enrolmenturi.h"
#include "frame/keyedframe.h"
#include "settings/receiverkeys.h"
#include "settings/remotekeys.h"
#include "settings/settingsfile.h"
#include "settings/settingsplace.h"

// The stored key must be exactly the size a keyed frame uses.
static_assert(RemoteKeys::KeyBytes == KeyedFrame::KeyBytes);
// So the 1..RemoteCount check in loadKeys is also the range of remotes a frame can name.
static_assert(RemoteKeys::RemoteCount == CommandFrame::MaxRemoteIndex);

namespace Enrolment {

namespace {

// Keeps keysFile and hadKey as far as they were set, so a failure still reports the file involved.
Result failure(Result result, const QString &error)
{
    result.ok = false;
    result.error = error;
    return result;
}

// The keys file and the remote's keys, or the reason they cannot be changed: a keys file that cannot
// be read is never written over, or the other remotes' keys would be lost.
struct Keys {
    RemoteKeys keys;
    QString error;
};

Keys loadKeys(SettingsPlace &settings, int remote)
{
    // Checked before any file is touched: remote 0, say, fails without reading the keys file.
    if (remote < 1 || remote > RemoteKeys::RemoteCount)
        return {{}, QStringLiteral("remote %1 is outside 1..%2").arg(remote).arg(RemoteKeys::RemoteCount)};
    RemoteKeys::LoadResult loaded = RemoteKeys::loadBeside(settings);
    return {loaded.keys, loaded.error};
}

} // namespace

// Every check, and the building of the URI and QR code, comes before saveBeside, so any failure up
// to there leaves both files as they were and the old key working.
Result enrol(SettingsPlace &place, int remote, const QString &host, int port)
{
    Result result;
    // Set first, so every failure below names the keys file.
    result.keysFile = RemoteKeys::filePathFor(place.file());
    Keys keys = loadKeys(place, remote);
    if (!keys.error.isEmpty())
        return failure(result, keys.error);

    const SettingsFile settings(place);
    if (!settings.isReadable())
        return failure(result, QStringLiteral("the settings file %1 cannot be read").arg(place.file()));
    EnrolmentUri::Enrolment enrolment;
    enrolment.host = host;
    enrolment.port = port;
    const std::int64_t number =
        ReceiverKeys::receiverNumberFromText(ReceiverKeys::read(settings, ReceiverKeys::Key::ReceiverNumber));
    // A negative number, like one above MaxCode, fails here before a key is made.
    if (number < 0 || number > CommandFrame::MaxCode)
        return failure(result, QStringLiteral("the receiver number %1 is outside what a frame can carry").arg(number));
    enrolment.receiverNumber = static_cast<std::int32_t>(number);
    enrolment.remote = remote;
    enrolment.nextCode = ReceiverKeys::rollingCodeReading(settings.value(ReceiverKeys::SectionRollingCode,
                                                                         ReceiverKeys::remoteKey(remote),
                                                                         ReceiverKeys::RollingCodeDefault),
                                                          1);
    // A next code outside 0..MaxCode would enrol a transmitter whose first frame the receiver
    // could not take.
    if (enrolment.nextCode < 0 || enrolment.nextCode > CommandFrame::MaxCode)
        return failure(result,
                       QStringLiteral("remote %1 expects code %2, which no frame can carry: reset its code first")
                           .arg(remote)
                           .arg(enrolment.nextCode));
    enrolment.key = RemoteKeys::makeKey();
    // Checked before the key is stored, so a bad host or port leaves the old key working.
    const QString uri = EnrolmentUri::build(enrolment);
    if (uri.isEmpty())
        return failure(result, QStringLiteral("\"%1\" port %2 cannot be written in an enrolment").arg(host).arg(port));
    // A URI too long for a QR code also fails before the old key is replaced.
    const auto qr = QrCode::encode(uri.toUtf8());
    if (!qr)
        return failure(result, QStringLiteral("the enrolment does not fit in a QR code"));

    // Read before setKey, or it would always be true.
    result.hadKey = keys.keys.hasKey(remote);
    keys.keys.setKey(remote, enrolment.key);
    // A failed save returns hadKey but no URI, so the new key is never shown.
    if (const RemoteKeys::SaveResult saved = keys.keys.saveBeside(place); !saved)
        return failure(result, saved.error);
    result.ok = true;
    result.uri = uri;
    result.qrText = QrCode::terminalText(*qr);
    return result;
}

Result revoke(SettingsPlace &place, int remote)
{
    Result result;
    result.keysFile = RemoteKeys::filePathFor(place.file());
    Keys keys = loadKeys(place, remote);
    if (!keys.error.isEmpty())
        return failure(result, keys.error);
    // Without a key there is no save at all: the keys file is left untouched and the result is
    // still ok.
    result.hadKey = keys.keys.hasKey(remote);
    if (result.hadKey) {
        keys.keys.removeKey(remote);
        if (const RemoteKeys::SaveResult saved = keys.keys.saveBeside(place); !saved)
            return failure(result, saved.error);
    }
    result.ok = true;
    return result;
}

} // namespace Enrolment
