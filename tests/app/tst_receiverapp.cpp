// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The receiver without a window: settings file, live state and reception wired together, and the
// one exit path.

#include "app/receiverapp.h"
#include "reception/commandsocket.h"
#include "settings/settingsplace.h"
#include "support/receptionfakes.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestReceiverApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the settings file inside the temporary directory; it is set again for each test
    // function in init, and start writes it before the application ever reads it.
    QString m_ini;
    quint16 m_port = 0;
    // One ordered log shared by the process starter, the end hook, the aboutToEnd connection and
    // the expectedCodeChanged connection, so a single comparison checks the order of effects
    // across all of these objects.
    QStringList m_events;
    // Kept here as well as in the services, so start can point its event log at m_events after
    // handing it over.
    std::shared_ptr<RecordingProcessStarter> m_starter;
    std::unique_ptr<ReceiverApp> m_app;

    // Receiver 1 on a free loopback port, remote 3 not enabled, code 1, at 10:15.
    void start(const QByteArray &extra = {})
    {
        m_port = freeLoopbackPort();
        QVERIFY(m_port != 0);
        // The extra text is appended after the [Quorvantel] section, so it may open further
        // sections of its own, as resetAndReload does.
        QVERIFY(writeWholeFile(m_ini, "[Quorvantel]\nPorta=" + QByteArray::number(m_port) +
                                          "\nID_Dis=1\nCHN3=programma due\n" + extra));
        ReceiverApp::Services services;
        services.clock = [] { return QTime(10, 15); };
        // The chained assignment stores the same starter in both the services and m_starter.
        services.processStarter = m_starter = std::make_shared<RecordingProcessStarter>();
        m_starter->events = &m_events;
        // Stands in for the real process end and records the socket state as a number at that
        // moment, so exitPath can tell whether the socket was closed before the end hook ran;
        // m_app is read at call time and is already set by then.
        services.endProcess = [this](int) {
            m_events.append(QStringLiteral("end, socket %1").arg(int(m_app->receiver().socket().state())));
        };
        services.settingsPlace = std::make_shared<SettingsPlace>(m_ini);
        m_app = std::make_unique<ReceiverApp>(services);
        // The resulting "icon away" entry must appear in the log before the end hook's entry.
        connect(m_app.get(), &ReceiverApp::aboutToEnd, this, [this] { m_events.append(QStringLiteral("icon away")); });
        m_app->startUp();
        // A failed comparison returns from start, so the calling test function stops here as well.
        QCOMPARE(m_app->receiver().socket().state(), CommandSocket::State::Listening);
    }

    // Connects and waits until the reception took the connection on.
    std::unique_ptr<QTcpSocket> connectPeer()
    {
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, m_port);
        // The client side completes its connect before the receiver has taken the connection on,
        // so qWaitFor then runs the event loop until the receiver reports Connected; a timeout in
        // either wait gives nullptr, which callers check.
        if (!peer->waitForConnected(5000) ||
            !QTest::qWaitFor([this] { return m_app->receiver().socket().state() == CommandSocket::State::Connected; },
                             5000))
            return nullptr;
        return peer;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Quorvantel.ini"));
        m_events.clear();
    }
    void cleanup() { m_app.reset(); }

    void exitPath_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("stateAtEnd");
        // Without a peer the socket is still Listening when the end hook runs; with a peer it must
        // already be Closed.
        QTest::newRow("listening stays") << false << int(CommandSocket::State::Listening);
        QTest::newRow("connected is closed") << true << int(CommandSocket::State::Closed);
    }

    void exitPath()
    {
        QFETCH(bool, connected);
        QFETCH(int, stateAtEnd);
        start();
        std::unique_ptr<QTcpSocket> peer;
        if (connected)
            QVERIFY(peer = connectPeer());

        m_app->endProgram();
        // The aboutToEnd signal comes first, then the end hook, which carries the socket state
        // taken at that moment.
        QCOMPARE(m_events,
                 QStringList({QStringLiteral("icon away"), QStringLiteral("end, socket %1").arg(stateAtEnd)}));
        // The peer may already have seen the disconnect, so it only waits while the socket is
        // still connected.
        if (peer && peer->state() != QAbstractSocket::UnconnectedState)
            QVERIFY(peer->waitForDisconnected(5000)); // the remote control sees its connection go
    }

    // A tick counts for the next frame before it is saved; the used code reaches the file before the
    // program starts; saving the flags then stores the tick.
    void unsavedTickCountsAndCodeIsStoredFirst()
    {
        start();
        auto peer = connectPeer();
        QVERIFY(peer);
        QSignalSpy shown(&m_app->receiver(), &CommandReceiver::arrivalShown);

        // Remote 3 is not enabled yet, so this first frame is shown with the rejection text and
        // starts nothing.
        peer->write(KnownFrames::Remote3Channel2At1015);
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.takeFirst().first().toString(), CommandReceiver::RejectionText); // not enabled

        // Connected only after the rejection, so the log holds just the accepted frame; the file
        // is read while the signal is being handled, so an empty value there shows the state
        // changed before the write.
        connect(&m_app->state(), &ReceiverState::expectedCodeChanged, this, [this](int remote, std::int32_t code) {
            m_events.append(QStringLiteral("code %1 %2 on disk %3")
                                .arg(remote)
                                .arg(code)
                                .arg(readSetting(QStringLiteral("Rolling Code"), QStringLiteral("003"), {}, m_ini)));
        });
        // Enables the remote only in the live state: Telecomandi 003 stays absent from the file
        // until saveEnabled.
        m_app->state().setEnabled(3, true);
        peer->write(KnownFrames::Remote3Channel2At1015);
        QVERIFY(shown.wait(5000));
        // An empty arrival text marks the frame as accepted.
        QCOMPARE(shown.takeFirst().first().toString(), QString());
        // The state moves first, the file with it, the program after both.
        QCOMPARE(m_events, QStringList({QStringLiteral("code 3 2 on disk "), QStringLiteral("start programma due")}));
        QCOMPARE(readSetting(QStringLiteral("Rolling Code"), QStringLiteral("003"), {}, m_ini), QStringLiteral("2"));
        QCOMPARE(readSetting(QStringLiteral("Telecomandi"), QStringLiteral("003"), {}, m_ini), QString());

        QVERIFY(m_app->saveEnabled());
        QCOMPARE(readSetting(QStringLiteral("Telecomandi"), QStringLiteral("003"), {}, m_ini), QStringLiteral("1"));
        // Saving writes remotes that are not enabled too, as "0", so 004 appears in the file after
        // the save.
        QCOMPARE(readSetting(QStringLiteral("Telecomandi"), QStringLiteral("004"), {}, m_ini), QStringLiteral("0"));
    }

    // "Inizializza Telecomandi" and "Rileggi" go through the one owner of the file and the state.
    void resetAndReload()
    {
        // Remotes 3 and 5 start enabled, with codes 40 and 50.
        start("[Telecomandi]\n003=1\n005=1\n[Rolling Code]\n003=40\n005=50\n");
        QCOMPARE(m_app->state().expectedCode(3), 40);
        QVERIFY(m_app->state().isEnabled(5));

        // Resetting remote 3 sets its code to 1 in both the state and the file, and leaves remote
        // 5 at 50.
        m_app->resetCodes({3});
        QCOMPARE(m_app->state().expectedCode(3), 1);
        QCOMPARE(readSetting(QStringLiteral("Rolling Code"), QStringLiteral("003"), {}, m_ini), QStringLiteral("1"));
        QCOMPARE(readSetting(QStringLiteral("Rolling Code"), QStringLiteral("005"), {}, m_ini), QStringLiteral("50"));

        // The file is changed behind the application's back, and remote 5's code is changed only
        // in the state; reloadRemotes must take both values from the file again, giving disabled
        // and 50.
        QVERIFY(writeSetting(QStringLiteral("Telecomandi"), QStringLiteral("005"), QStringLiteral("0"), m_ini));
        m_app->state().setExpectedCode(5, 7);
        m_app->reloadRemotes();
        QVERIFY(!m_app->state().isEnabled(5));
        QCOMPARE(m_app->state().expectedCode(5), 50);
    }
};

// A core application without widgets is enough, since no window is created.
QTEST_GUILESS_MAIN(TestReceiverApp)
#include "tst_receiverapp.moc"
