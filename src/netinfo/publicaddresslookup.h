// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace NetInfo {

// Fetches the public-address page in the background and answers with the address it reports.
//
// Every start() ends in exactly one answered() unless a later start() or the object's destruction
// cancels it first; a cancelled lookup never answers. The answer is the text of
// publicAddressFromPage(), or NoAddress when the page could not be had (no connection within the
// connect time-out, not complete within the total time-out, an HTTP error, more than MaxPageBytes,
// a scheme other than http/https on the first request or any redirect, more than MaxRedirects
// redirects, an https page redirecting to plain http).
//
// An empty address makes no request at all and answers NoAddress (queued, never from inside start()).
// The page stays in memory; nothing is written to disk. Proxies follow http_proxy/https_proxy/no_proxy.
class PublicAddressLookup : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{5000};
    static constexpr std::chrono::milliseconds DefaultTotalTimeout{10000};
    static constexpr int MaxRedirects = 5;

    explicit PublicAddressLookup(QObject *parent = nullptr);
    PublicAddressLookup(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout,
                        QObject *parent = nullptr);
    ~PublicAddressLookup() override;

    // Cancels a lookup still running, then looks the address up anew at url.
    void start(const QString &url);
    void start(const QUrl &url);
    bool isRunning() const;

signals:
    void answered(const QString &address);

private:
    void cancel();
    void answerLater(const QString &address);
    void fail(const QString &reason);
    void takeData();
    void checkAnnouncedLength();
    void followRedirect(const QUrl &target);
    void finish();

    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_totalTimeout;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    QTimer m_totalTimer;
    QByteArray m_page;
    QString m_failure;
    int m_redirects = 0;
    quint64 m_generation = 0;
};

} // namespace NetInfo
