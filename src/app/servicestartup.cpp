// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "app/servicestartup.h"

#include "app/desktoplog.h"
#include "app/receiverapp.h"
#include "settings/logtext.h"

ServiceStartUp::ServiceStartUp(ReceiverApp &app, ServiceNotifier notifier, QObject *parent)
    : QObject(parent), m_app(app), m_notifier(std::move(notifier))
{
    // Single-shot, so each failed attempt arms at most one retry, and the timer runs again only if
    // attempt starts it.
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryInterval);
    connect(&m_retry, &QTimer::timeout, this, &ServiceStartUp::attempt);
}

void ServiceStartUp::start()
{
    // Settings are loaded once, before the first attempt, and not again on retries.
    m_app.loadSettings();
    attempt();
}

void ServiceStartUp::attempt()
{
    // Counts from 1: with Attempts at 10 and RetryInterval at 1000 ms, a port in use is tried at
    // most ten times over about nine seconds.
    ++m_attempt;
    m_app.listen();
    const ListeningStatus status = m_app.receiver().listeningStatus();
    if (status.listening) {
        // READY=1 goes out only here, so the service counts as started only once the port really
        // listens.
        m_notifier.notify(QByteArrayLiteral("READY=1\nSTATUS=listening on port ") + QByteArray::number(status.port));
        m_app.lookUpPublicAddress();
        return;
    }
    // Escaped once here and reused by both the retry and the failure status lines.
    const QByteArray reason = LogText::escaped(status.reason).toUtf8();
    // A permanent failure skips the retries entirely; a port still in use on the tenth attempt
    // falls through to the ending below.
    if (!status.isPermanent() && m_attempt < Attempts) {
        qCInfo(lcDesktop).noquote() << "port" << status.port << "in use: trying again in" << RetryInterval.count()
                                    << "ms (attempt" << m_attempt << "of" << Attempts << ")";
        m_notifier.notify(QByteArrayLiteral("STATUS=port ") + QByteArray::number(status.port) + " in use (" + reason +
                          "), trying again");
        m_retry.start();
        return;
    }
    qCCritical(lcDesktop).noquote() << "cannot listen on port" << status.port << "-" << LogText::escaped(status.reason)
                                    << "- ending";
    m_notifier.notify(QByteArrayLiteral("STATUS=cannot listen on port ") + QByteArray::number(status.port) + ": " +
                      reason);
    // Queued: the first attempt runs before the event loop, which an exit now would never reach.
    QTimer::singleShot(0, this, [this] { m_app.endProgram(CannotListenExitCode); });
}
