#include "netinfo/tcp_ip.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <curl/curl.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace TCP_IP {

namespace {

constexpr std::uint16_t RequestedVersion = 0x0101;   // 1.1
constexpr std::size_t HostNameBufferSize = 256;

void show(const Messages::ShowMessage &showMessage, const QString &text)
{
    if (showMessage)
        showMessage(text, MessageTitle, Messages::ErrorOk);
}

// The code follows "errore " with its sign place: a blank for zero and above, a minus otherwise.
QString hostNameErrorText(std::int32_t code)
{
    const QString number = code >= 0 ? QLatin1Char(' ') + QString::number(code) : QString::number(code);
    return QStringLiteral("Windows Sockets errore ") + number
           + QStringLiteral(" occorso. Impossibli rilevare il nome del computer.");
}

} // namespace

// ---- The machine's socket layer -------------------------------------------------------------

SocketLayer::StartupResult SystemSocketLayer::startup(std::uint16_t)
{
    // Sockets need no start-up here; report what the lookups require, and as many sockets as
    // the process may open (bounded to what the signed 16-bit count can hold).
    rlimit limit{};
    rlim_t count = 32767;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        count = std::clamp<rlim_t>(limit.rlim_cur, 1, 32767);
    return {0, 0x0202, static_cast<std::int16_t>(count)};
}

int SystemSocketLayer::cleanup()
{
    return 0;
}

std::int32_t SystemSocketLayer::lastError()
{
    return m_lastError;
}

std::optional<QByteArray> SystemSocketLayer::hostName()
{
    char buffer[HostNameBufferSize] = {};
    if (::gethostname(buffer, sizeof buffer) == -1) {
        m_lastError = errno;
        return std::nullopt;
    }
    // A name that fills the buffer may lack its NUL; never read past the buffer.
    return QByteArray(buffer, static_cast<qsizetype>(::strnlen(buffer, sizeof buffer)));
}

std::optional<QByteArray> SystemSocketLayer::resolve(const QByteArray &hostName)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(hostName.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, &::freeaddrinfo);
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr || entry->ai_addrlen < sizeof(sockaddr_in))
            continue;
        sockaddr_in address{};
        std::memcpy(&address, entry->ai_addr, sizeof address);
        // sin_addr is already in network order: the first byte is the first number of the text.
        return QByteArray(reinterpret_cast<const char *>(&address.sin_addr), 4);
    }
    return std::nullopt;
}

// ---- Host identity ----------------------------------------------------------------------------

bool StartSockets(SocketLayer &layer, const Messages::ShowMessage &showMessage)
{
    const SocketLayer::StartupResult started = layer.startup(RequestedVersion);
    if (started.code != 0) {
        show(showMessage, QStringLiteral("Windows Socket (32 bit) non risponde."));
        return false;
    }
    // From here on the layer is up: a refusal shuts it down again so start-ups and clean-ups pair.
    if (started.maxSockets < 1) {
        show(showMessage, QStringLiteral("Questa applicazione richiede almeno il supporto di ")
                              + QString::number(1) + QStringLiteral(" Windows Sockets."));
        layer.cleanup();
        return false;
    }
    const auto version = static_cast<std::int16_t>(started.version);
    const int major = LowByte(version);
    const int minor = HighByte(version);
    if (major < 1 || (major == 1 && minor < 1)) {
        show(showMessage, QStringLiteral("Versione Windows Socket ") + QString::number(major)
                              + QLatin1Char('.') + QString::number(minor)
                              + QStringLiteral(" non supportata."));
        layer.cleanup();
        return false;
    }
    return true;
}

void StopSockets(SocketLayer &layer, const Messages::ShowMessage &showMessage)
{
    if (layer.cleanup() != 0)
        show(showMessage, QStringLiteral("Errore occorso in Windows Socket durante la chiusura."));
}

int LowByte(std::int16_t value)
{
    return value & 255;
}

int HighByte(std::int16_t value)
{
    // The byte as stored: a negative value's high byte is taken from its 16-bit pattern, not from
    // a quotient rounded toward zero (which would be one too high for, e.g., 0x80FF).
    return (static_cast<std::uint16_t>(value) >> 8) & 255;
}

QString dottedAddress(const QByteArray &bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    for (const char byte : bytes)
        parts.append(QString::number(static_cast<unsigned char>(byte)));
    return parts.join(QLatin1Char('.'));
}

QString LookUpPrivateAddress(SocketLayer &layer, const Messages::ShowMessage &showMessage)
{
    if (!StartSockets(layer, showMessage))
        return NoAddress;
    QString result = NoAddress;
    if (const std::optional<QByteArray> name = layer.hostName(); !name) {
        show(showMessage, hostNameErrorText(layer.lastError()));
    } else if (const std::optional<QByteArray> bytes = layer.resolve(*name); !bytes) {
        show(showMessage, QStringLiteral("Windows Sockets non risponde. Impossibli rilevare il nome del computer."));
    } else {
        result = dottedAddress(*bytes);
    }
    StopSockets(layer, showMessage);
    return result;
}

QString LookUpHostName(SocketLayer &layer, const Messages::ShowMessage &showMessage)
{
    if (!StartSockets(layer, showMessage))
        return NoHostName;
    QString result = NoHostName;
    if (const std::optional<QByteArray> name = layer.hostName(); !name)
        show(showMessage, hostNameErrorText(layer.lastError()));
    else
        result = QString::fromLocal8Bit(*name);
    StopSockets(layer, showMessage);
    return result;
}

// ---- Public address ---------------------------------------------------------------------------

QString defaultPublicAddressUrl()
{
    return QStringLiteral(QUORVANTEL_PUBLIC_IP_URL);
}

QString publicAddressFromPage(const QByteArray &page)
{
    static constexpr char marker[] = "var ip =";
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return NoAddress;
    const qsizetype open = page.indexOf('\'', at + qsizetype(sizeof marker - 1));
    if (open < 0)
        return NoAddress;
    const qsizetype start = open + 1;
    const qsizetype close = page.indexOf('\'', start);
    if (close < 0)
        return QString();
    return QString::fromLocal8Bit(page.mid(start, close - start));
}

namespace {

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

bool curlReady()
{
    // Initialised once for the process, before any handle exists; thread-safe through the static.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Sink {
    QSaveFile *file = nullptr;
    qint64 written = 0;
};

std::size_t writeBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const std::size_t bytes = size * count;
    if (sink->written + qint64(bytes) > MaxPageBytes)
        return 0;   // aborts the transfer: a page this large is not the one we asked for
    if (sink->file->write(data, qint64(bytes)) != qint64(bytes))
        return 0;
    sink->written += qint64(bytes);
    return bytes;
}

} // namespace

bool DownloadToFile(const QString &url, const QString &path)
{
    if (!curlReady())
        return false;
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return false;

    // The file appears only once the whole page is in: a failed download leaves no partial page
    // behind and keeps whatever file of that name was there before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    Sink sink{&file, 0};

    curl_slist *headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    if (headers) {
        if (curl_slist *more = curl_slist_append(headers, "Pragma: no-cache"))
            headers = more;
    }
    const std::unique_ptr<curl_slist, CurlDeleter> headerList(headers);

    const QByteArray address = url.toUtf8();
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // A web page only: no file:// or other schemes, neither asked for nor reached by a redirect.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxPageBytes));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quorvantel");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    if (curl_easy_perform(handle) != CURLE_OK)
        return false;   // QSaveFile discards the temporary file
    return file.commit();
}

QString LookUpPublicAddress(const QString &url, const QString &applicationDir)
{
    const QString path = applicationDir + QStringLiteral("/ip.txt");
    if (!DownloadToFile(url, path))
        return NoAddress;
    QByteArray page;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        page = file.read(MaxPageBytes);   // an unreadable file reads as an empty page
    const QString result = publicAddressFromPage(page);
    QFile::remove(path);
    return result;
}

} // namespace TCP_IP
