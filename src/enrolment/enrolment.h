// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include <QString>

class SettingsPlace;

// Giving a remote a key and taking it away, as the receiver's command line (--enrol N, --revoke N) and
// its window do: the keys file beside the settings file changes, and the enrolment is shown once.
namespace Enrolment {

struct Result {
    bool ok = false;
    QString error;       // one line in English, never holding a key; empty when ok
    QString keysFile;    // the file that holds (or held) the key
    QString uri;         // enrol: the enrolment URI, holding the new key
    QString qrText;      // enrol: the URI's QR code in UTF-8 half blocks, for a terminal
    bool hadKey = false; // the remote had a key before (which stops working now)
};

// Makes a new key for remote 1..128 of the receiver whose settings file settings holds, stores it in
// the keys file beside it (replacing the remote's old key), and returns the URI for the transmitter:
// host and port to reach the receiver, its number and the remote's next code from the settings file.
// Both files are read and written through the folder held for the settings file. Nothing is stored,
// and no URI returned, when the settings or keys file cannot be read, the key cannot be stored, or a
// value is outside what a frame can carry.
Result enrol(SettingsPlace &settings, int remote, const QString &host, int port);

// Takes remote 1..128's key away: the remote is back to plain frames. Ok, with hadKey false, when it had none.
Result revoke(SettingsPlace &settings, int remote);

} // namespace Enrolment
