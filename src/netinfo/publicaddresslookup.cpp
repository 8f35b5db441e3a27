// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "netinfo/publicaddresslookup.h"

#include "netinfo/hostidentity.h"
#include "netinfo/netinfolog.h"
#include "settings/logtext.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace NetInfo {

namespace {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

PublicAddressLookup::PublicAddressLookup(QObject *parent)
    : PublicAddressLookup(DefaultConnectTimeout, DefaultTotalTimeout, parent)
{
}

PublicAddressLookup::PublicAddressLookup(std::chrono::milliseconds connectTimeout,
                                         std::chrono::milliseconds totalTimeout, QObject *parent)
    : QObject(parent), m_connectTimeout(connectTimeout), m_totalTimeout(totalTimeout)
{
    // http_proxy, https_proxy and no_proxy of the environment decide the way out.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_connectTimer.setSingleShot(true);
    m_totalTimer.setSingleShot(true);
    // Both time-outs go through fail(). It aborts the reply, and finish() then answers NoAddress
    // and logs this reason.
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("no connection within %1 ms").arg(m_connectTimeout.count())); });
    connect(&m_totalTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("no complete page within %1 ms").arg(m_totalTimeout.count())); });
}

PublicAddressLookup::~PublicAddressLookup()
{
    // cancel() disconnects the reply before aborting it, so a destroyed lookup never emits
    // answered().
    cancel();
}

bool PublicAddressLookup::isRunning() const
{
    // Cleared by finish() and cancel(). The QPointer also goes null if the reply object is deleted
    // elsewhere.
    return !m_reply.isNull();
}

void PublicAddressLookup::start(const QString &url)
{
    // StrictMode with trimming. A text that does not parse gives an invalid QUrl, which the
    // overload below refuses.
    start(QUrl(url.trimmed(), QUrl::StrictMode));
}

void PublicAddressLookup::start(const QUrl &url)
{
    // Drops the previous reply and any queued answer first, so only this start() can produce the
    // next answered().
    cancel();
    if (url.isEmpty()) {
        qCInfo(lcNetinfo) << "No public-address page configured: no request made";
        // Queued, so a caller that connects to answered() right after start() still receives it.
        answerLater(NoAddress);
        return;
    }
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        qCWarning(lcNetinfo).noquote() << "Public-address page" << LogText::escaped(url.toDisplayString())
                                       << "refused: only http and https pages are fetched"
                                       << LogText::escaped(url.errorString());
        answerLater(NoAddress);
        return;
    }

    QNetworkRequest request(url);
    // Always a fresh copy: a cached page would show an address that may have changed.
    request.setRawHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    request.setRawHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
    // These two attributes keep Qt's own cache from serving or storing the page.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt follows redirects itself only to http/https, never from https down to http, and at most
    // MaxRedirects times; followRedirect() checks each hop again. (Verifying hops by hand with
    // UserVerifiedRedirectPolicy loses the third hop of a chain of closing connections in Qt 6.4.)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    // Counts silence between data, not total time; it is reset by each arrival.
    request.setTransferTimeout(int(m_totalTimeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quorvantel"));

    // Per-request state is reset, so sizes, failures and redirect counts never carry over from an
    // earlier lookup.
    m_page.clear();
    m_failure.clear();
    m_redirects = 0;
    // Made with the first request: a receiver without a page never pays for Qt's network access.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_manager->get(request);
    // Every slot below checks m_reply, so signals that arrive after cancel() or finish() are
    // ignored.
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &PublicAddressLookup::checkAnnouncedLength);
    connect(reply, &QNetworkReply::readyRead, this, &PublicAddressLookup::takeData);
    connect(reply, &QNetworkReply::redirected, this, &PublicAddressLookup::followRedirect);
    // The connect time-out covers only the time until the request is sent; followRedirect restarts
    // it for each hop.
    connect(reply, &QNetworkReply::requestSent, &m_connectTimer, &QTimer::stop);
    connect(reply, &QNetworkReply::finished, this, &PublicAddressLookup::finish);
    m_connectTimer.start(m_connectTimeout);
    // Qt's transfer time-out only measures silence; this one bounds the whole lookup.
    m_totalTimer.start(m_totalTimeout);
}

void PublicAddressLookup::cancel()
{
    // answerLater lambdas compare their captured generation with this counter.
    ++m_generation; // an answer already queued for an earlier start() is dropped
    m_connectTimer.stop();
    m_totalTimer.stop();
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        // Disconnecting first keeps the finished signal caused by abort() from reaching finish().
        reply->disconnect(this);
        reply->abort();
        // Deferred, as cancel() may run from within one of the reply's own signals.
        reply->deleteLater();
    }
}

void PublicAddressLookup::answerLater(const QString &address)
{
    const quint64 generation = m_generation;
    // Bound to this as context, so the call is dropped if the lookup is destroyed before the event
    // loop runs it.
    QTimer::singleShot(0, this, [this, generation, address] {
        if (generation == m_generation)
            emit answered(address);
    });
}

void PublicAddressLookup::fail(const QString &reason)
{
    if (m_reply.isNull())
        return;
    // Only the first reason is kept, so a time-out firing after a size failure does not overwrite
    // it.
    if (m_failure.isEmpty())
        m_failure = reason;
    // A reply that has already finished is not aborted; only the reason is recorded.
    if (m_reply->isRunning())
        m_reply->abort(); // finishes the reply, which answers NoAddress with this reason
}

void PublicAddressLookup::checkAnnouncedLength()
{
    if (m_reply.isNull())
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A missing header gives an invalid variant and passes; the size is then bounded in
    // takeData().
    if (length.isValid() && length.toLongLong() > MaxPageBytes)
        fail(QStringLiteral("the page announces %1 bytes, more than %2").arg(length.toLongLong()).arg(MaxPageBytes));
}

void PublicAddressLookup::takeData()
{
    if (m_reply.isNull())
        return;
    // At most one byte past the limit is read. With 1048570 bytes held it asks for 7; getting all
    // 7 makes 1048577, which exceeds MaxPageBytes and fails.
    m_page += m_reply->read(MaxPageBytes + 1 - m_page.size());
    if (m_page.size() > MaxPageBytes)
        fail(QStringLiteral("the page is larger than %1 bytes").arg(MaxPageBytes));
}

void PublicAddressLookup::followRedirect(const QUrl &target)
{
    if (m_reply.isNull())
        return;
    const QUrl from = m_reply->url();
    if (!isWebScheme(target)) {
        fail(QStringLiteral("redirect to %1 refused: only http and https").arg(target.toDisplayString()));
    } else if (++m_redirects > MaxRedirects) {
        fail(QStringLiteral("more than %1 redirects").arg(MaxRedirects));
    } else if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
               target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        fail(QStringLiteral("redirect from https to plain http refused: %1").arg(target.toDisplayString()));
    } else {
        qCDebug(lcNetinfo).noquote() << "Public-address page redirected to"
                                     << LogText::escaped(target.toDisplayString());
        // The body of a redirect response is discarded, so only the final page is parsed.
        m_page.clear();
        m_connectTimer.start(m_connectTimeout); // the next hop may need a connection of its own
    }
}

void PublicAddressLookup::finish()
{
    QNetworkReply *reply = m_reply.data();
    // Only the current reply may finish the lookup; a stale or direct call is ignored.
    if (!reply || sender() != reply)
        return;
    m_connectTimer.stop();
    m_totalTimer.stop();

    QString address = NoAddress;
    if (m_failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
        // Reads the last bytes that no readyRead delivered.
        takeData(); // may still set m_failure for a page that grew too large
    }
    const QString where = LogText::escaped(reply->url().toDisplayString());
    // The recorded reason takes precedence over the network error it usually causes; the page is
    // parsed only when neither is present.
    if (!m_failure.isEmpty()) {
        qCWarning(lcNetinfo).noquote() << "Public address not found at" << where << "-" << LogText::escaped(m_failure);
    } else if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcNetinfo).noquote() << "Public address not found at" << where << "-"
                                       << LogText::escaped(reply->errorString());
    } else {
        address = publicAddressFromPage(m_page);
        if (address == NoAddress)
            qCWarning(lcNetinfo).noquote()
                << "Public address not found at" << where << "- the page holds no \"var ip =\" with an address";
        else
            qCInfo(lcNetinfo).noquote() << "Public address" << LogText::escaped(address) << "from" << where;
    }

    // Cleared before the emit, so a slot on answered() sees isRunning() false and may call start()
    // again.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    m_page.clear();
    // squeeze() returns the page buffer's memory, not only its contents.
    m_page.squeeze();
    m_failure.clear();
    // Emitted directly here, unlike the queued answers of the refused cases in start().
    emit answered(address);
}

} // namespace NetInfo
