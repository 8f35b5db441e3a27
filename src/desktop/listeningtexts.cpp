// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "desktop/listeningtexts.h"

#include "settings/appinfo.h"

// "In ascolto" only while status.listening holds; any failure, Closed included, reads "Non in
// ascolto".
QString ListeningTexts::state(const ListeningStatus &status)
{
    return status.listening ? tr("In ascolto") : tr("Non in ascolto");
}

QString ListeningTexts::waysOut(const ListeningStatus &status)
{
    // Advice is given only for a NotPermitted failure on a port from 1 to 1023; any other failure,
    // and port 0 or 1024 and above, give an empty text, which detail and saveFailed then leave
    // out.
    if (status.failure != ListeningStatus::Failure::NotPermitted || status.port < 1 || status.port >= 1024)
        return {};
    // The setcap command names the running executable's own path, so it applies to this program
    // file.
    return tr("Le porte sotto la 1024 richiedono i privilegi di root o la capacità cap_net_bind_service. Due "
              "soluzioni: scegliere una porta da 1024 in su (Opzioni, Configura il ricevitore), oppure dare "
              "la capacità al programma con: sudo setcap cap_net_bind_service=+ep %1")
        .arg(QCoreApplication::applicationFilePath());
}

QString ListeningTexts::detail(const ListeningStatus &status)
{
    if (status.listening)
        return tr("Il ricevitore è in ascolto sulla porta %1.").arg(status.port);
    // Closed is told apart from a failed bind: no port or system reason is shown, only that the
    // port was closed during configuration.
    if (status.failure == ListeningStatus::Failure::Closed)
        return tr("Il ricevitore non è in ascolto: la porta è chiusa durante la configurazione.");
    QString text = tr("Il ricevitore non è in ascolto sulla porta %1: %2.").arg(status.port).arg(status.reason);
    // Example: port 80 refused as NotPermitted gives the port and reason, then a space and the two
    // ways out; port 8080 refused gets no extra text.
    if (const QString way = waysOut(status); !way.isEmpty())
        text += QLatin1Char(' ') + way;
    return text;
}

QString ListeningTexts::saveFailed(const ListeningStatus &status)
{
    QString text = tr("La configurazione del ricevitore è stata salvata, ma il ricevitore NON è in ascolto: la "
                      "porta %1 non si può aprire (%2).")
                       .arg(status.port)
                       .arg(status.reason);
    // In the message box the advice stands apart, after a blank line.
    if (const QString way = waysOut(status); !way.isEmpty())
        text += QStringLiteral("\n\n") + way;
    return text;
}

QString ListeningTexts::trayTip(const ListeningStatus &status)
{
    if (status.listening)
        return tr("%1: in ascolto sulla porta %2").arg(AppInfo::Title).arg(status.port);
    if (status.failure == ListeningStatus::Failure::Closed)
        return tr("%1: non in ascolto (configurazione in corso)").arg(AppInfo::Title);
    return tr("%1: non in ascolto sulla porta %2 (%3)").arg(AppInfo::Title).arg(status.port).arg(status.reason);
}
