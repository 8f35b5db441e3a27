#include "netinfo/tcp_ip.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace {

const QByteArray PagePath = "/resources/tools/getpublicip.shtml";

QByteArray httpResponse(const QByteArray &status, const QByteArray &body, bool withLength = true)
{
    QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nConnection: close\r\n";
    if (withLength)
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return response + "\r\n" + body;
}

// A loopback web server on its own thread, since the download blocks the test thread. It answers
// each request with the canned response for its path (404 otherwise) and closes the connection.
class PageServer
{
public:
    PageServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::pipe(m_wake) != 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread(&PageServer::run, this);
    }

    ~PageServer()
    {
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const auto written = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (const int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    bool isListening() const { return m_port != 0; }

    QString url(const QByteArray &path = PagePath) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromLatin1(path);
    }

    void serve(const QByteArray &path, const QByteArray &response)
    {
        const std::lock_guard lock(m_mutex);
        m_responses.insert(path, response);
    }

    QByteArrayList requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void run()
    {
        for (;;) {
            pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0)
                continue;
            if (watched[1].revents != 0)
                return;
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection >= 0) {
                answer(connection);
                ::close(connection);
            }
        }
    }

    void answer(int connection)
    {
        timeval limit{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        QByteArray request;
        char chunk[4096];
        while (!request.contains("\r\n\r\n") && request.size() < 65536) {
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            request.append(chunk, got);
        }
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.size() > 1 ? requestLine.at(1) : QByteArray();
        QByteArray response;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.append(request);
            response = m_responses.value(path, httpResponse("404 Not Found", "missing"));
        }
        // The client may hang up early (a refused page); MSG_NOSIGNAL keeps that from killing us.
        for (qsizetype sent = 0; sent < response.size();) {
            const ssize_t done = ::send(connection, response.constData() + sent,
                                        std::size_t(response.size() - sent), MSG_NOSIGNAL);
            if (done <= 0)
                return;
            sent += done;
        }
    }

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QHash<QByteArray, QByteArray> m_responses;
    QByteArrayList m_requests;
};

// A port on loopback where nobody listens: bound once, then released.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestPublicAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fromPage_data() { pageRows(); }
    void fromPage();
    void servedPage_data() { pageRows(); }
    void servedPage();
    void requestBypassesCaches();
    void redirectWithinTheWeb();
    void failedDownload_data();
    void failedDownload();
    void serverDown();
    void missingApplicationDirectory();

private:
    static void pageRows();
    PageServer m_server;
};

void TestPublicAddress::initTestCase()
{
    // The page is on loopback; a proxy from the environment must not stand in between.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QVERIFY(m_server.isListening());
}

void TestPublicAddress::pageRows()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("address");

    const QString none = TCP_IP::NoAddress;
    QTest::newRow("address found")
        << QByteArray("<html><script>\nvar ip = '198.51.100.7';\n</script></html>") << QStringLiteral("198.51.100.7");
    QTest::newRow("first of two markers")
        << QByteArray("var ip = '198.51.100.7'; var ip = '203.0.113.9';") << QStringLiteral("198.51.100.7");
    QTest::newRow("address at any distance")
        << QByteArray("var ip = \n\n  getIt('198.51.100.7');") << QStringLiteral("198.51.100.7");
    QTest::newRow("no blank before equals") << QByteArray("var ip= '198.51.100.7';") << none;
    QTest::newRow("upper case marker") << QByteArray("VAR IP = '198.51.100.7';") << none;
    QTest::newRow("no marker") << QByteArray("<html>198.51.100.7</html>") << none;
    QTest::newRow("empty page") << QByteArray() << none;
    QTest::newRow("blanks inside kept") << QByteArray("var ip = ' 198.51.100.7 ';") << QStringLiteral(" 198.51.100.7 ");
    QTest::newRow("adjacent apostrophes") << QByteArray("var ip = '';") << QString();
    QTest::newRow("marker without apostrophe") << QByteArray("var ip = 198.51.100.7;") << none;
    QTest::newRow("marker at the very end") << QByteArray("var ip =") << none;
    QTest::newRow("no closing apostrophe") << QByteArray("var ip = '198.51.100.7;") << QString();
    QTest::newRow("apostrophe before the marker ignored")
        << QByteArray("'x' var ip = '198.51.100.7'") << QStringLiteral("198.51.100.7");
    QTest::newRow("bytes after a NUL") << QByteArray("\0var ip = '1.2.3.4'", 19) << QStringLiteral("1.2.3.4");
    QByteArray atLimit = "var ip = '198.51.100.7';";
    atLimit.append(QByteArray(TCP_IP::MaxPageBytes - atLimit.size(), ' '));
    QTest::newRow("page of the largest size") << atLimit << QStringLiteral("198.51.100.7");
}

void TestPublicAddress::fromPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, address);
    QCOMPARE(TCP_IP::publicAddressFromPage(page), address);
}

void TestPublicAddress::servedPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, address);
    m_server.serve(PagePath, httpResponse("200 OK", page));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QCOMPARE(TCP_IP::LookUpPublicAddress(m_server.url(), dir.path()), address);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ip.txt"))));
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestPublicAddress::requestBypassesCaches()
{
    m_server.serve(PagePath, httpResponse("200 OK", "var ip = '198.51.100.7';"));
    QTemporaryDir dir;
    const qsizetype before = m_server.requests().size();
    QCOMPARE(TCP_IP::LookUpPublicAddress(m_server.url(), dir.path()), QStringLiteral("198.51.100.7"));

    const QByteArrayList requests = m_server.requests();
    QCOMPARE(requests.size(), before + 1);
    const QByteArray request = requests.last();
    QVERIFY2(request.startsWith("GET " + PagePath + " HTTP/1.1\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nCache-Control: no-cache\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nPragma: no-cache\r\n"), request.constData());
}

void TestPublicAddress::redirectWithinTheWeb()
{
    m_server.serve("/moved", "HTTP/1.1 301 Moved Permanently\r\nLocation: " + PagePath
                                 + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    m_server.serve(PagePath, httpResponse("200 OK", "var ip = '203.0.113.9';"));
    QTemporaryDir dir;
    QCOMPARE(TCP_IP::LookUpPublicAddress(m_server.url("/moved"), dir.path()), QStringLiteral("203.0.113.9"));
}

void TestPublicAddress::failedDownload_data()
{
    QTest::addColumn<QByteArray>("response");

    const QByteArray page = "var ip = '198.51.100.7';";
    QByteArray tooLarge = page + QByteArray(TCP_IP::MaxPageBytes, ' ');
    QTest::newRow("page missing") << httpResponse("404 Not Found", page);
    QTest::newRow("server error") << httpResponse("500 Internal Server Error", page);
    QTest::newRow("redirect to a local file")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("too large, length announced") << httpResponse("200 OK", tooLarge);
    QTest::newRow("too large, length not announced") << httpResponse("200 OK", tooLarge, false);
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n") + page;
    QTest::newRow("not HTTP") << QByteArray("var ip = '198.51.100.7';\r\n\r\n");
}

// No address and no message; the file of an earlier run stays as it was, and nothing else is left.
void TestPublicAddress::failedDownload()
{
    QFETCH(QByteArray, response);
    m_server.serve("/failing", response);
    QTemporaryDir dir;
    const QString ipFile = dir.filePath(QStringLiteral("ip.txt"));
    writeFile(ipFile, "older file");

    QCOMPARE(TCP_IP::LookUpPublicAddress(m_server.url("/failing"), dir.path()), TCP_IP::NoAddress);
    QCOMPARE(readAll(ipFile), QByteArray("older file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("ip.txt")});
}

void TestPublicAddress::serverDown()
{
    QTemporaryDir dir;
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) + QString::fromLatin1(PagePath);
    QVERIFY(!TCP_IP::DownloadToFile(url, dir.filePath(QStringLiteral("ip.txt"))));
    QCOMPARE(TCP_IP::LookUpPublicAddress(url, dir.path()), TCP_IP::NoAddress);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ip.txt"))));
}

void TestPublicAddress::missingApplicationDirectory()
{
    m_server.serve(PagePath, httpResponse("200 OK", "var ip = '198.51.100.7';"));
    QTemporaryDir dir;
    QCOMPARE(TCP_IP::LookUpPublicAddress(m_server.url(), dir.filePath(QStringLiteral("absent"))),
             TCP_IP::NoAddress);
}

QTEST_GUILESS_MAIN(TestPublicAddress)
#include "tst_public_address.moc"
