// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "support/windowfixture.h"

#include <QTcpServer>
#include <QTcpSocket>

// The window shows the placeholder at once and fills the public address when the page answers.
class TestWindowPublicAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Clearing the proxy variables keeps a proxy set in the environment from carrying the
        // request for the loopback page elsewhere.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }
    void init()
    {
        m_fixture.reset();
        // Listens on any free loopback port; the tests read it back through serverPort() to build
        // the page address.
        QVERIFY(m_page.listen(QHostAddress::LocalHost));
        connect(&m_page, &QTcpServer::newConnection, this, &TestWindowPublicAddress::answer);
    }
    void cleanup()
    {
        m_fixture.tearDown();
        m_page.close();
        // Without this, the next init() would connect answer() a second time.
        m_page.disconnect(this);
        m_requests = 0;
    }

    void filledWhenThePageAnswers()
    {
        m_fixture.fakes->publicUrl =
            QStringLiteral("http://127.0.0.1:%1/resources/tools/getpublicip.shtml").arg(m_page.serverPort());
        m_fixture.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        QLabel *label = m_fixture.control<QLabel>(QStringLiteral("Lab_IP(1)"));
        QCOMPARE(label->text(), QStringLiteral("---.---.---.---"));
        QTRY_COMPARE(label->text(), QStringLiteral("198.51.100.7"));
        // Each request is one accepted connection, so exactly one connection was made for this
        // start-up.
        QCOMPARE(m_requests, 1);

        // Starting up again (as a configuration save does) shows the placeholder until the new answer.
        m_fixture.app->startUp();
        QCOMPARE(label->text(), QStringLiteral("---.---.---.---"));
        QTRY_COMPARE(label->text(), QStringLiteral("198.51.100.7"));
        QCOMPARE(m_requests, 2);
    }

    void noPageNoRequest()
    {
        // With no page address set, no request may be made and the placeholder must stay.
        m_fixture.fakes->publicUrl.clear();
        m_fixture.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        // Gives a request, if one were made, 200 ms to reach the server before the count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(m_fixture.control<QLabel>(QStringLiteral("Lab_IP(1)"))->text(), QStringLiteral("---.---.---.---"));
        QCOMPARE(m_requests, 0);
    }

private:
    void answer()
    {
        // Drains every pending connection, since one newConnection signal can stand for several.
        while (QTcpSocket *socket = m_page.nextPendingConnection()) {
            ++m_requests;
            socket->setParent(this);
            // Using the socket as context drops this connection when the socket is destroyed.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // The request is read and discarded: any data gets the same answer, whose
                // Content-Length matches the body.
                socket->readAll();
                const QByteArray body = "var ip = '198.51.100.7';";
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    }

    WindowFixture m_fixture;
    QTcpServer m_page;
    int m_requests = 0;
};

QTEST_MAIN(TestWindowPublicAddress)
#include "tst_window_public_address.moc"
