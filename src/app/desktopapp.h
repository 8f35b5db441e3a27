// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "app/receiverapp.h"
#include "desktop/services.h"

#include <QObject>

#include <memory>

class ReceiverWindow;
class SettingsPlace;

// The desktop program: the receiver with its window and notification-area icon. The window's
// requests are carried out here, against the settings owner, the state and the reception.
class DesktopApp : public QObject
{
    Q_OBJECT

public:
    // settingsPlace: the settings file start-up chose (ReceiverApp::Services).
    explicit DesktopApp(Services services, std::shared_ptr<SettingsPlace> settingsPlace = {},
                        QObject *parent = nullptr);
    ~DesktopApp() override;

    ReceiverApp &core() { return *m_core; }
    ReceiverWindow &window() { return *m_window; }
    CommandReceiver &receiver() { return m_core->receiver(); }

    // The whole start-up sequence: settings into the state, the window, listening, then the public
    // address. Runs again after every save of the configuration.
    void startUp();
    // The one exit path: the icon goes, a connection still open is closed, the process ends.
    void endProgram();

private:
    void saveConfiguration();

    std::shared_ptr<TrayIcon::Tray> m_tray;
    std::unique_ptr<ReceiverApp> m_core;
    std::unique_ptr<ReceiverWindow> m_window;
};
