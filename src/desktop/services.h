// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "desktop/messages.h"
#include "desktop/trayicon.h"
#include "netinfo/hostidentity.h"
#include "reception/channelactions.h"
#include "reception/commandreceiver.h"

#include <QTime>

#include <functional>
#include <memory>

// What the main window does to the world outside it. The real services are the product; tests hand
// in fakes for whatever would block or reach outside the machine.
struct Services {
    Messages::ShowMessage showMessage;
    std::function<QTime()> clock; // the wall clock (the reception's own) when empty
    std::shared_ptr<ChannelActions::ProcessStarter> processStarter;
    std::shared_ptr<ChannelActions::SoundPlayer> soundPlayer;
    std::shared_ptr<CodeStore> codes; // the settings file's code table when empty
    std::shared_ptr<NetInfo::SocketLayer> socketLayer;
    std::shared_ptr<TrayIcon::Tray> tray;
    QString publicAddressUrl;
    std::function<void()> endProcess;
};

// Italian message boxes on top of everything, with the buttons and icon that the style names.
Messages::Answer showMessageBox(const QString &text, const QString &title, Messages::Style style);

Services realServices();
