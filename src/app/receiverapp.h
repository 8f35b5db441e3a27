// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "reception/commandreceiver.h"
#include "reception/receiverstate.h"
#include "reception/remotekeyring.h"
#include "settings/receiversettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

namespace NetInfo {
class PublicAddressLookup;
}
class SettingsPlace;

// The receiver without a window: the settings file's owner, the live state, the reception and the
// public-address lookup, wired together, with the one exit path. The headless service runs it as it
// is; the desktop program adds the window and the tray around it.
class ReceiverApp : public QObject
{
    Q_OBJECT

public:
    // What the receiver does to the world outside; tests hand in fakes for what must not really happen.
    struct Services {
        std::function<QTime()> clock; // the wall clock when empty
        std::shared_ptr<ChannelActions::ProcessStarter> processStarter;
        std::shared_ptr<ChannelActions::SoundPlayer> soundPlayer;
        std::shared_ptr<CodeStore> codes;             // the state's codes, stored in the settings file, when empty
        QString publicAddressUrl;                     // the page when the settings file names none
        std::function<void(int exitCode)> endProcess; // ends the event loop with that status
        // The settings file start-up chose, its folder held open; when empty, the file beside the
        // executable (ReceiverSettings::defaultPath).
        std::shared_ptr<SettingsPlace> settingsPlace;
    };

    // The real ones: detached programs, the system's sound, the build's public-address page, the event
    // loop's end.
    static Services systemServices();

    explicit ReceiverApp(Services services, QObject *parent = nullptr);
    ~ReceiverApp() override;

    ReceiverSettings &settings() { return m_settings; }
    ReceiverState &state() { return m_state; }
    CommandReceiver &receiver() { return *m_receiver; }
    // The keys of the keyed remotes, read with the settings and again whenever their file changes.
    RemoteKeyRing &keys() { return m_keys; }

    // The headless start-up: loadSettings, listen, lookUpPublicAddress.
    void startUp();
    // One reading of the settings file into the state; idle time-out and refusal limit to the reception.
    void loadSettings();
    // Listens on the port the state holds (only from a closed socket).
    void listen();
    // Asks the page for the public address; never before listening, so a slow network cannot hold
    // the port closed. A new request cancels the one still running.
    void lookUpPublicAddress();
    void closeReception();
    void runChannel(int channel);

    // The user's settings actions, each one durable transaction.
    bool saveConfiguration();
    bool saveEnabled();
    void resetCodes(const QList<int> &remotes);
    void reloadRemotes();

    // The one exit path: aboutToEnd (the desktop takes its icon away), a connection still open is
    // closed, then the process ends with exitCode.
    void endProgram(int exitCode = 0);

signals:
    void aboutToEnd();
    void publicAddressAnswered(const QString &address);

private:
    Services m_services;
    ReceiverSettings m_settings;
    ReceiverState m_state;
    RemoteKeyRing m_keys;
    std::unique_ptr<CommandReceiver> m_receiver;
    std::unique_ptr<NetInfo::PublicAddressLookup> m_publicAddress;
    QString m_publicAddressPage;
};
