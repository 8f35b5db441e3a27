// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "app/desktopapp.h"

#include "desktop/receiverwindow.h"
#include "desktop/trayicon.h"

namespace {

// Copies the shared services into the core's own set and adds the settings place. The core's end
// request drops its status, and an empty endProcess turns ending into a no-op.
ReceiverApp::Services coreServices(const Services &services, std::shared_ptr<SettingsPlace> settingsPlace)
{
    ReceiverApp::Services core;
    core.settingsPlace = std::move(settingsPlace);
    core.clock = services.clock;
    core.processStarter = services.processStarter;
    core.soundPlayer = services.soundPlayer;
    core.codes = services.codes;
    core.publicAddressUrl = services.publicAddressUrl;
    // The desktop program ends only by the user's wish: always with status 0.
    core.endProcess = [end = services.endProcess](int) {
        if (end)
            end();
    };
    return core;
}

} // namespace

DesktopApp::DesktopApp(Services services, std::shared_ptr<SettingsPlace> settingsPlace, QObject *parent)
    : QObject(parent)
{
    // With no tray supplied, the system tray is used.
    if (!services.tray)
        services.tray = std::make_shared<TrayIcon::SystemTray>();
    m_tray = services.tray;
    // The core is built from services before they are moved into the window on the next line;
    // swapping these two lines would hand coreServices a moved-from set.
    m_core = std::make_unique<ReceiverApp>(coreServices(services, std::move(settingsPlace)));
    m_window = std::make_unique<ReceiverWindow>(std::move(services), m_core->state());

    ReceiverApp *core = m_core.get();
    ReceiverWindow *window = m_window.get();
    // The window gets a raw pointer to the core's key ring.
    window->setKeyRing(&core->keys());
    connect(&core->receiver(), &CommandReceiver::arrivalShown, window, &ReceiverWindow::showArrival);
    connect(core, &ReceiverApp::publicAddressAnswered, window, &ReceiverWindow::showPublicAddress);
    connect(&core->receiver(), &CommandReceiver::listeningChanged, window, &ReceiverWindow::showListening);
    // The tray icon is taken away when the core announces its end.
    connect(core, &ReceiverApp::aboutToEnd, this, [this] { TrayIcon::removeIcon(*m_tray); });
    // Tray menu commands act on the window, and a menu end goes through the window's own
    // endProgram.
    connect(m_tray.get(), &TrayIcon::Tray::menuCommand, window,
            [window](int id) { TrayIcon::runMenuCommand(id, *window, [window] { window->endProgram(); }); });

    connect(window, &ReceiverWindow::reconnectRequested, core, &ReceiverApp::listen);
    connect(window, &ReceiverWindow::runChannelRequested, core, &ReceiverApp::runChannel);
    connect(window, &ReceiverWindow::receptionCloseRequested, core, &ReceiverApp::closeReception);
    connect(window, &ReceiverWindow::remotesSaveRequested, core, &ReceiverApp::saveEnabled);
    connect(window, &ReceiverWindow::remotesReloadRequested, core, &ReceiverApp::reloadRemotes);
    connect(window, &ReceiverWindow::codesResetRequested, core, &ReceiverApp::resetCodes);
    connect(window, &ReceiverWindow::configurationSaveRequested, this, &DesktopApp::saveConfiguration);
    connect(window, &ReceiverWindow::endRequested, this, &DesktopApp::endProgram);
}

DesktopApp::~DesktopApp() = default;

// Settings are loaded into the core before the window loads, then listening starts and the public
// address is looked up.
void DesktopApp::startUp()
{
    m_core->loadSettings();
    m_window->load();
    m_core->listen();
    m_core->lookUpPublicAddress();
}

void DesktopApp::saveConfiguration()
{
    m_core->saveConfiguration();
    // After saving, the whole start-up runs again, so the saved settings are reloaded and
    // listening restarts on them.
    startUp();
}

void DesktopApp::endProgram()
{
    m_core->endProgram();
}
