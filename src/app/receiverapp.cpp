// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "app/receiverapp.h"

#include "netinfo/hostidentity.h"
#include "netinfo/publicaddresslookup.h"
#include "settings/settingsplace.h"

#include <QCoreApplication>

// clock, codes and settingsPlace stay empty: the wall clock, the settings-backed code store made
// by the constructor, and the caller's or default settings file. endProcess only ends the event
// loop, so exec returns and the exit code is still logged.
ReceiverApp::Services ReceiverApp::systemServices()
{
    Services services;
    services.processStarter = std::make_shared<ChannelActions::DetachedProcessStarter>();
    services.soundPlayer = std::make_shared<ChannelActions::SystemSoundPlayer>();
    services.publicAddressUrl = NetInfo::defaultPublicAddressUrl();
    services.endProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
    return services;
}

namespace {

// Fills in settingsPlace before any member uses it: m_services is declared first, so m_settings
// and m_keys already see the filled-in place when they are initialised.
ReceiverApp::Services withSettingsPlace(ReceiverApp::Services services)
{
    if (!services.settingsPlace)
        services.settingsPlace = std::make_shared<SettingsPlace>(ReceiverSettings::defaultPath());
    return services;
}

} // namespace

ReceiverApp::ReceiverApp(Services services, QObject *parent)
    : QObject(parent), m_services(withSettingsPlace(std::move(services))), m_settings(m_services.settingsPlace),
      m_keys(m_services.settingsPlace)
{
    // Set before any load, so a settings file naming no page falls back to this one.
    m_settings.setDefaultPublicAddressPage(m_services.publicAddressUrl);
    // Made in the body because the store needs m_state and m_settings, which are built by then.
    if (!m_services.codes)
        m_services.codes = std::make_shared<SettingsCodeStore>(m_state, m_settings);

    CommandReceiver::Services reception;
    reception.clock = m_services.clock;
    reception.processStarter = m_services.processStarter;
    reception.soundPlayer = m_services.soundPlayer;
    reception.codes = m_services.codes;
    reception.applicationDir = QCoreApplication::applicationDirPath();
    // Asks the keyring at the moment of each lookup, so the keys read by m_keys.reload() take
    // effect without rebuilding the reception.
    reception.keyOf = [this](int remote) { return m_keys.key(remote); };
    m_receiver = std::make_unique<CommandReceiver>(std::move(reception), m_state);
    m_publicAddress = std::make_unique<NetInfo::PublicAddressLookup>();
    connect(m_publicAddress.get(), &NetInfo::PublicAddressLookup::answered, this, &ReceiverApp::publicAddressAnswered);
}

ReceiverApp::~ReceiverApp() = default;

// Order matters: listen needs the port the loaded settings put into the state, and the lookup
// comes only once the port listens.
void ReceiverApp::startUp()
{
    loadSettings();
    listen();
    lookUpPublicAddress();
}

void ReceiverApp::loadSettings()
{
    // The load gets the expected codes held in memory, and its result replaces the state.
    const ReceiverConfiguration configuration = m_settings.load(m_state.expectedCodes());
    m_state.apply(configuration);
    m_keys.reload();
    // Seconds of silence after which a connection makes way for the next remote; missing means never.
    m_receiver->socket().setIdleTimeout(configuration.idleTimeoutSeconds);
    m_receiver->setRefusalLimit(configuration.refusalLimit);
    m_publicAddressPage = configuration.publicAddressPage;
}

void ReceiverApp::listen()
{
    m_receiver->startListening(m_state.portText());
}

void ReceiverApp::lookUpPublicAddress()
{
    m_publicAddress->start(m_publicAddressPage);
}

void ReceiverApp::closeReception()
{
    m_receiver->close();
}

void ReceiverApp::runChannel(int channel)
{
    m_receiver->runChannel(channel);
}

bool ReceiverApp::saveConfiguration()
{
    return m_settings.saveConfiguration(m_state.configuration());
}

bool ReceiverApp::saveEnabled()
{
    return m_settings.saveEnabled(m_state.enabledFlags());
}

void ReceiverApp::resetCodes(const QList<int> &remotes)
{
    m_settings.resetCodes(remotes);
    // In memory even when the file refused: the user asked for these remotes to start again.
    for (const int remote : remotes)
        m_state.setExpectedCode(remote, 1);
}

void ReceiverApp::reloadRemotes()
{
    m_state.applyRemotes(m_settings.loadRemotes(m_state.expectedCodes()));
}

void ReceiverApp::endProgram(int exitCode)
{
    emit aboutToEnd();
    // Only an open connection is closed; a listening or closed socket is left as it is.
    if (m_receiver->socket().state() == CommandSocket::State::Connected)
        m_receiver->socket().close();
    // Without endProcess, as in tests with fakes, the signal fires and the connection closes, but
    // nothing ends.
    if (m_services.endProcess)
        m_services.endProcess(exitCode);
}
