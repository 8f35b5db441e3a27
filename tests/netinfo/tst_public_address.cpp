// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "netinfo/hostidentity.h"
#include "netinfo/publicaddresslookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Tests NetInfo's public-address lookup: how publicAddressFromPage picks the address out of a
// page, and how PublicAddressLookup fetches that page over HTTP. Every test talks to PageServer, a
// loopback HTTP server on the test's own event loop, which hands each path a canned response. The
// server is a member of the test object, so its answers, connection count and request list last
// across all test functions; tests compare against counts taken beforehand. lookUp starts a lookup
// and waits for its single answered signal. PagePath is the path that url() uses when given none.
const QByteArray PagePath = "/resources/tools/getpublicip.shtml";

// Builds a whole HTTP/1.1 response. "Connection: close" makes every answer end its connection.
// Without a length, the body can end only when the server closes the socket, which the "length not
// announced" row in refusedPages relies on. For example, body "abc" gives "Content-Length: 3".
QByteArray httpResponse(const QByteArray &status, const QByteArray &body, bool withLength = true)
{
    QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nConnection: close\r\n";
    if (withLength)
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return response + "\r\n" + body;
}

// A 302 with an empty body; the location is sent as given, so relative and absolute targets and
// other schemes can all be tried.
QByteArray redirectTo(const QByteArray &location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A loopback web server on the test's own event loop. Each path has a canned answer, sent at once,
// after a delay, or never (the connection is accepted and then left silent); other paths get 404.
class PageServer : public QObject
{
public:
    // One canned answer: the response is written delayMs after the request head arrives; silent
    // means the connection is accepted and never written to.
    struct Answer {
        QByteArray response;
        int delayMs = 0;
        bool silent = false;
    };

    // Listens on loopback at a port the system picks; initTestCase checks that this worked before
    // any URL is built from serverPort().
    PageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &PageServer::acceptAll);
        m_server.listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server.isListening(); }
    QByteArray origin() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()); }
    QString url(const QByteArray &path = PagePath) const { return QString::fromLatin1(origin() + path); }

    // QHash::insert replaces an earlier answer for the same path, so each data row can serve its
    // own page under one path.
    void serve(const QByteArray &path, const QByteArray &response, int delayMs = 0)
    {
        m_answers.insert(path, {response, delayMs, false});
    }
    void keepSilent(const QByteArray &path) { m_answers.insert(path, {{}, 0, true}); }

    // Both keep counting for the whole run: connections is raised per accepted socket, requests
    // holds every complete request head in arrival order.
    int connections() const { return m_connections; }
    QByteArrayList requests() const { return m_requests; }

private:
    // Drains every pending connection. Parenting the socket to the server frees it with the server
    // even if it never disconnects. The shared buffer lives as long as the lambda that captures
    // it, so one buffer belongs to one connection.
    void acceptAll()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                if (buffer->contains("\r\n\r\n"))
                    return; // one request per connection; the answer closes it
                // A request head may arrive in several readyRead calls, so bytes are gathered
                // until the blank line that ends the head; answer is then called once.
                buffer->append(socket->readAll());
                if (buffer->contains("\r\n\r\n"))
                    answer(socket, *buffer);
            });
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        m_requests.append(request);
        // The request line is "METHOD PATH VERSION"; the second word is the path, matched exactly
        // against the served paths. A line with fewer than two words yields an empty path and so
        // the 404.
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.size() > 1 ? requestLine.at(1) : QByteArray();
        const Answer answer = m_answers.value(path, {httpResponse("404 Not Found", "missing"), 0, false});
        // A silent answer sends nothing and leaves the socket open, so only the client's time-out
        // can end the exchange.
        if (answer.silent)
            return;
        // The socket is the timer's context: if the client hangs up and the socket is deleted
        // first, the lambda never runs. Even a zero delay defers the write to the event loop.
        // disconnectFromHost closes only after the pending bytes are written.
        QTimer::singleShot(answer.delayMs, socket, [socket, response = answer.response] {
            socket->write(response);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    int m_connections = 0;
    QByteArrayList m_requests;
};

// A port on loopback where nobody listens: bound once, then released.
quint16 closedPort()
{
    // Listening on port 0 lets the system choose a free port; the server closes when probe goes
    // out of scope, so the port is returned with nobody listening on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QStringList entriesOf(const QString &path)
{
    // Hidden and system entries are included, so any file the lookup might create is counted.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Starts the lookup and waits for its one answer.
QString lookUp(NetInfo::PublicAddressLookup &lookup, const QString &url)
{
    // The spy exists before start(), so an answer emitted during start() would be counted too. On
    // a time-out or more than one answer, the returned "<N answers>" text matches no expected
    // address, and the failing QCOMPARE shows the count.
    QSignalSpy answers(&lookup, &NetInfo::PublicAddressLookup::answered);
    lookup.start(url);
    if (!answers.wait(15000) || answers.size() != 1)
        return QStringLiteral("<%1 answers>").arg(answers.size());
    return answers.first().first().toString();
}

} // namespace

class TestPublicAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // fromPage and servedPage use the same rows: a page parsed directly and the same page fetched
    // over HTTP must give the same result.
    void fromPage_data() { pageRows(); }
    void fromPage();
    void servedPage_data() { pageRows(); }
    void servedPage();
    void requestBypassesCaches();
    void nothingWritten();
    void redirects_data();
    void redirects();
    void refusedPages_data();
    void refusedPages();
    void forgedTextsAreEscapedInTheLog();
    void silentServer();
    void slowAnswerAfterConnecting();
    void serverDown();
    void secondStartCancelsFirst_data();
    void secondStartCancelsFirst();
    void noRequest_data();
    void noRequest();
    void destroyedWhileRunning();

private:
    static void pageRows();
    PageServer m_server;
};

void TestPublicAddress::initTestCase()
{
    // The lookup honours the environment's proxies; the page on loopback must be reached directly.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // Without a listening server every URL would carry port 0, and all later failures would be
    // misleading.
    QVERIFY(m_server.isListening());
}

// Taken together, the rows say that the marker is "var ip =" in lower case with one blank before
// the equals sign, and the first marker wins. The address is the text between the first apostrophe
// after the marker and the next one, kept with its blanks. Apostrophes before the marker are
// ignored. With no apostrophe after the marker the answer is NoAddress, while an opening
// apostrophe with no closing one gives QString().
void TestPublicAddress::pageRows()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("address");

    const QString none = NetInfo::NoAddress;
    QTest::newRow("address found") << QByteArray("<html><script>\nvar ip = '198.51.100.7';\n</script></html>")
                                   << QStringLiteral("198.51.100.7");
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
    // The explicit length 19 keeps the leading NUL in the array; the row shows that parsing does
    // not stop at a NUL.
    QTest::newRow("bytes after a NUL") << QByteArray("\0var ip = '1.2.3.4'", 19) << QStringLiteral("1.2.3.4");
    QByteArray atLimit = "var ip = '198.51.100.7';";
    // The 24-byte line is padded with blanks to exactly MaxPageBytes, which must still be
    // accepted; refusedPages shows that 24 bytes more are refused.
    atLimit.append(QByteArray(NetInfo::MaxPageBytes - atLimit.size(), ' '));
    QTest::newRow("page of the largest size") << atLimit << QStringLiteral("198.51.100.7");
}

void TestPublicAddress::fromPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, address);
    QCOMPARE(NetInfo::publicAddressFromPage(page), address);
}

void TestPublicAddress::servedPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, address);
    // Replaces the page under PagePath for this row.
    m_server.serve(PagePath, httpResponse("200 OK", page));
    NetInfo::PublicAddressLookup lookup;
    QCOMPARE(lookUp(lookup, m_server.url()), address);
    // Once answered has been emitted, the lookup no longer counts as running.
    QVERIFY(!lookup.isRunning());
}

void TestPublicAddress::requestBypassesCaches()
{
    m_server.serve(PagePath, httpResponse("200 OK", "var ip = '198.51.100.7';"));
    NetInfo::PublicAddressLookup lookup;
    // Twice on one lookup: the second request still goes out instead of coming from a cache.
    for (int round = 0; round < 2; ++round) {
        const qsizetype before = m_server.requests().size();
        QCOMPARE(lookUp(lookup, m_server.url()), QStringLiteral("198.51.100.7"));
        const QByteArrayList requests = m_server.requests();
        QCOMPARE(requests.size(), before + 1);
        const QByteArray request = requests.last();
        // The request line must carry the exact path and HTTP/1.1.
        QVERIFY2(request.startsWith("GET " + PagePath + " HTTP/1.1\r\n"), request.constData());
        // The CRLF on both sides makes each check match a whole header line, not text inside
        // another header.
        QVERIFY2(request.contains("\r\nCache-Control: no-cache\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nPragma: no-cache\r\n"), request.constData());
    }
}

// The page stays in memory: neither the application folder nor the working folder gains a file.
void TestPublicAddress::nothingWritten()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString previous = QDir::currentPath();
    // With the working folder moved to an empty temporary folder, any file written by relative
    // path would land there and show up below.
    QVERIFY(QDir::setCurrent(work.path()));
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList appBefore = entriesOf(appDir);

    m_server.serve(PagePath, httpResponse("200 OK", "var ip = '198.51.100.7';"));
    m_server.serve("/missing-marker", httpResponse("200 OK", "nothing here"));
    NetInfo::PublicAddressLookup lookup;
    QCOMPARE(lookUp(lookup, m_server.url()), QStringLiteral("198.51.100.7"));
    // A page without the marker must leave no file behind either.
    QCOMPARE(lookUp(lookup, m_server.url("/missing-marker")), NetInfo::NoAddress);

    // The old folder is restored before the checks, so a failing check does not leave the process
    // inside a folder that is about to be deleted.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(entriesOf(work.path()), QStringList());
    QCOMPARE(entriesOf(appDir), appBefore);
    // Beyond the before/after comparison, a file by this name must not exist at all.
    QVERIFY(!QFile::exists(appDir + QStringLiteral("/ip.txt")));
}

void TestPublicAddress::redirects_data()
{
    // Five redirects are followed and a sixth is refused, so the limit is exactly five.
    QTest::addColumn<int>("hops");
    QTest::addColumn<QString>("address");
    QTest::newRow("one") << 1 << QStringLiteral("203.0.113.9");
    QTest::newRow("five, the most followed") << 5 << QStringLiteral("203.0.113.9");
    QTest::newRow("six refused") << 6 << NetInfo::NoAddress;
}

// A chain of redirects, alternately relative and absolute, ends at the page.
void TestPublicAddress::redirects()
{
    QFETCH(int, hops);
    QFETCH(QString, address);
    // /hop/N redirects to /hop/N-1 and only /hop/0 serves the page. Odd hops send a relative
    // Location and even hops an absolute one. Starting at /hop/6 therefore means six redirects
    // before the page.
    m_server.serve("/hop/0", httpResponse("200 OK", "var ip = '203.0.113.9';"));
    for (int hop = 1; hop <= 6; ++hop) {
        const QByteArray next = "/hop/" + QByteArray::number(hop - 1);
        m_server.serve("/hop/" + QByteArray::number(hop), redirectTo(hop % 2 ? next : m_server.origin() + next));
    }
    const qsizetype before = m_server.requests().size();
    NetInfo::PublicAddressLookup lookup;
    QCOMPARE(lookUp(lookup, m_server.url("/hop/" + QByteArray::number(hops))), address);
    // Refused past the limit: the sixth redirect is never followed. (Qt may send a request twice when
    // it meets a connection the server has just closed, so the paths count, not the requests.)
    QSet<QByteArray> asked;
    const QByteArrayList requests = m_server.requests();
    for (qsizetype at = before; at < requests.size(); ++at)
        asked.insert(requests.at(at).split(' ').value(1));
    QSet<QByteArray> expected;
    // Expected paths run from the start hop down to hops - min(hops, 5). For hops 1 that is
    // {/hop/1, /hop/0}. For hops 6 it is /hop/6 through /hop/1, so /hop/0 is never asked for.
    for (int hop = hops; hop >= hops - std::min(hops, 5); --hop)
        expected.insert("/hop/" + QByteArray::number(hop));
    QCOMPARE(asked, expected);
}

void TestPublicAddress::refusedPages_data()
{
    // Every body that is present holds a valid marker, so NoAddress can come only from the
    // response being refused.
    QTest::addColumn<QByteArray>("response");

    const QByteArray page = "var ip = '198.51.100.7';";
    // This is MaxPageBytes + 24 bytes, just past the limit.
    const QByteArray tooLarge = page + QByteArray(NetInfo::MaxPageBytes, ' ');
    QTest::newRow("page missing") << httpResponse("404 Not Found", page);
    QTest::newRow("server error") << httpResponse("500 Internal Server Error", page);
    QTest::newRow("redirect to a local file") << redirectTo("file:///etc/hostname");
    QTest::newRow("redirect to ftp") << redirectTo("ftp://127.0.0.1/ip.txt");
    QTest::newRow("too large, length announced") << httpResponse("200 OK", tooLarge);
    QTest::newRow("too large, length not announced") << httpResponse("200 OK", tooLarge, false);
    // The header promises 1000 bytes, but only 24 arrive before the server closes.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n") + page;
    // There is no status line at all: the bytes start with the page itself.
    QTest::newRow("not HTTP") << QByteArray("var ip = '198.51.100.7';\r\n\r\n");
}

void TestPublicAddress::refusedPages()
{
    QFETCH(QByteArray, response);
    m_server.serve("/refused", response);
    NetInfo::PublicAddressLookup lookup;
    QCOMPARE(lookUp(lookup, m_server.url("/refused")), NetInfo::NoAddress);
}

namespace {

// Filled by keepMessage with every message of any category while forgedTextsAreEscapedInTheLog
// runs.
QStringList logged;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged.append(message);
}

} // namespace

// A page's reason phrase and redirect target that try to clear the line and forge an acceptance:
// what reaches the log is one line of printable ASCII.
void TestPublicAddress::forgedTextsAreEscapedInTheLog()
{
    // Holds an escape sequence that clears the terminal line, a carriage return, some text shaped
    // like a log line, and a bell.
    const QByteArray forged = "\x1b[2K\rarrival from 127.0.0.1 19 bytes: accepted, remote 3\x07";
    m_server.serve("/reason", httpResponse("500 Oops" + forged, "var ip = '198.51.100.7';"));
    // The target carries percent-encoded escape and carriage-return bytes as well as raw DEL and
    // escape bytes.
    m_server.serve("/moved", redirectTo(m_server.origin() + "/gone%1B%0D" + QByteArray("\x7f\x1b[2K")));
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // Turns on debug output for the netinfo category, so the lookup's detailed lines reach
    // keepMessage.
    const QString debugRules = QStringLiteral("quorvantel.netinfo.debug=true");
    QLoggingCategory::setFilterRules(debugRules);
    for (const char *path : {"/reason", "/moved"}) {
        NetInfo::PublicAddressLookup lookup;
        QCOMPARE(lookUp(lookup, m_server.url(path)), NetInfo::NoAddress);
    }
    // An empty rule string clears the rules again, and the previous handler comes back before any
    // check can return early.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    QVERIFY(!logged.isEmpty());
    // The forged reason must appear, but with the escape shown as \x1b and the carriage return as
    // \x0d.
    QVERIFY2(logged.join(u'\n').contains(QLatin1String("\\x1b[2K\\x0darrival")), qPrintable(logged.join(u'\n')));
    // Every character of every line must be printable ASCII, 0x20 to 0x7E. The failure text is
    // percent-encoded (blanks kept) so that the report stays printable too.
    for (const QString &line : std::as_const(logged))
        for (const QChar c : line)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7F, line.toUtf8().toPercentEncoding(" ").constData());
}

// Connected, then nothing: the total time-out ends the lookup.
void TestPublicAddress::silentServer()
{
    m_server.keepSilent("/silent");
    // As the comments on this test and the next one show, the first duration is the connect
    // time-out and the second the total. Here the connection succeeds at once, so only the 300 ms
    // total can end the lookup.
    NetInfo::PublicAddressLookup lookup(5s, 300ms);
    QCOMPARE(lookUp(lookup, m_server.url("/silent")), NetInfo::NoAddress);
}

// The connect time-out covers the connection only: a page that takes longer than it to come, but
// comes within the total, is taken.
void TestPublicAddress::slowAnswerAfterConnecting()
{
    // The 1500 ms delay is longer than the 300 ms connect time-out but well inside the 10 s total.
    m_server.serve("/slow", httpResponse("200 OK", "var ip = '198.51.100.7';"), 1500);
    NetInfo::PublicAddressLookup lookup(300ms, 10s);
    QCOMPARE(lookUp(lookup, m_server.url("/slow")), QStringLiteral("198.51.100.7"));
}

void TestPublicAddress::serverDown()
{
    NetInfo::PublicAddressLookup lookup;
    // Nothing listens on this port, so the connection is refused.
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) + QString::fromLatin1(PagePath);
    QCOMPARE(lookUp(lookup, url), NetInfo::NoAddress);
}

void TestPublicAddress::secondStartCancelsFirst_data()
{
    QTest::addColumn<bool>("firstSilent");
    QTest::newRow("first would time out") << true;
    QTest::newRow("first would answer later") << false;
}

// Only the second start's answer arrives, even after the first would have ended.
void TestPublicAddress::secondStartCancelsFirst()
{
    QFETCH(bool, firstSilent);
    if (firstSilent)
        m_server.keepSilent("/first");
    else
        m_server.serve("/first", httpResponse("200 OK", "var ip = '192.0.2.1';"), 300);
    m_server.serve("/second", httpResponse("200 OK", "var ip = '203.0.113.9';"));

    // A total time-out of 400 ms: a silent first request would end after 400 ms, and a served one
    // answers after 300 ms.
    NetInfo::PublicAddressLookup lookup(5s, 400ms);
    QSignalSpy answers(&lookup, &NetInfo::PublicAddressLookup::answered);
    lookup.start(m_server.url("/first"));
    // Waits until the server has the /first request, so the second start cancels a lookup that is
    // already connected and waiting.
    QTRY_COMPARE(m_server.requests().size() > 0 && m_server.requests().last().contains("/first"), true);
    lookup.start(m_server.url("/second"));
    QVERIFY(answers.wait(5000));
    // 800 ms after the second answer is later than both the first request's 300 ms answer and its
    // 400 ms time-out.
    QTest::qWait(800); // past the first one's answer or time-out
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first().toString(), QStringLiteral("203.0.113.9"));
}

void TestPublicAddress::noRequest_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  ");
    QTest::newRow("local file") << QStringLiteral("file:///etc/hostname");
    // Built from the server's own URL, so the host and port are valid and only the scheme differs.
    QTest::newRow("ftp") << m_server.url().replace(QStringLiteral("http:"), QStringLiteral("ftp:"));
    // An http URL whose authority is empty.
    QTest::newRow("no host") << QStringLiteral("http:///resources/tools/getpublicip.shtml");
}

// No page to ask, or one that is not on the web: no connection is made, and the answer comes later,
// never from inside start().
void TestPublicAddress::noRequest()
{
    QFETCH(QString, url);
    const int before = m_server.connections();
    NetInfo::PublicAddressLookup lookup;
    QSignalSpy answers(&lookup, &NetInfo::PublicAddressLookup::answered);
    lookup.start(url);
    // No answer yet right after start() shows it is not emitted synchronously.
    QCOMPARE(answers.size(), 0);
    QVERIFY(!lookup.isRunning());
    QVERIFY(answers.wait(2000));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first().toString(), NetInfo::NoAddress);
    // The server's connection count is unchanged, so no connection was attempted.
    QCOMPARE(m_server.connections(), before);
}

void TestPublicAddress::destroyedWhileRunning()
{
    // The page is served 200 ms after the request, after the lookup has already been destroyed.
    m_server.serve("/late", httpResponse("200 OK", "var ip = '198.51.100.7';"), 200);
    int answered = 0;
    {
        NetInfo::PublicAddressLookup lookup;
        // The lambda counts every emission; `this` is only the receiver's context.
        connect(&lookup, &NetInfo::PublicAddressLookup::answered, this, [&answered] { ++answered; });
        lookup.start(m_server.url("/late"));
        QVERIFY(lookup.isRunning());
    }
    // Waits past the served answer's delay, so a late emission would have been counted.
    QTest::qWait(400);
    QCOMPARE(answered, 0);
}

// A QCoreApplication without GUI is enough; the server and lookups need only its event loop.
QTEST_GUILESS_MAIN(TestPublicAddress)
#include "tst_public_address.moc"
