// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "reception/listeningstatus.h"

#include <QCoreApplication>
#include <QString>

// What the window and the tray say about the port: whether it listens, why not, and the way out.
class ListeningTexts
{
    Q_DECLARE_TR_FUNCTIONS(ListeningTexts)

public:
    // "In ascolto" or "Non in ascolto": the label beside the port.
    static QString state(const ListeningStatus &status);
    // The label's tool tip and accessible description: the port, and the system's reason when it
    // does not listen, with the ways out for a port below 1024.
    static QString detail(const ListeningStatus &status);
    // The message after "Salva la configurazione" when the port does not listen.
    static QString saveFailed(const ListeningStatus &status);
    // The tray icon's tool tip: the title and the state, on one line.
    static QString trayTip(const ListeningStatus &status);

private:
    // For a port below 1024 that may not be bound: a port of 1024 or above, or the capability.
    static QString waysOut(const ListeningStatus &status);
};
