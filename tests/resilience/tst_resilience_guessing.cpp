// Guessing codes: a sender with too many refused frames within a minute is shut out (its frames and
// connections refused at once, the valid code included), while other senders are served as usual;
// TentativiAlMinuto=0 turns the limit off.

#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString Section = QStringLiteral("Rolling Code");
const QString Key = QStringLiteral("003");
const QHostAddress Other(QStringLiteral("127.0.0.2"));

// Receiver 1 with remote 3 enabled; channel 1 leaves a marker file.
QByteArray settingsWithMarker(quint16 port, const QString &marker)
{
    return ReceiverHarness::iniText(port, {3}, {{0, QStringLiteral("touch ") + marker}});
}

// Wrong codes, each refused by the code check.
QByteArray wrongFrame(int attempt)
{
    return KnownFrames::remote3Now(0, 1000 + attempt);
}

} // namespace

class TestGuessing : public QObject
{
    Q_OBJECT

private slots:
    void guesserIsShutOutOthersAreServed()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        QVERIFY(receiver.writeIni(settingsWithMarker(port, marker))); // the default limit: 10
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        for (int attempt = 0; attempt < 10; ++attempt)
            QVERIFY(receiver.send(wrongFrame(attempt)));
        const QString refused =
            QStringLiteral("arrival from 127.0.0.1 19 bytes: refused, not the expected rolling code");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.errorText().count(refused), 10, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            receiver.errorText().contains(QStringLiteral("127.0.0.1 shut out: 10 refused frames within 60 s")), 5000);

        // The guesser's connection is closed at once, whatever it sends; nothing is read or done.
        const auto sendFromGuesserAndSeeItClosed = [port](const QByteArray &frame) {
            QTcpSocket guesser;
            guesser.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(guesser.waitForConnected(5000));
            guesser.write(frame);
            guesser.waitForBytesWritten(1000);
            QTRY_COMPARE_WITH_TIMEOUT(guesser.state(), QAbstractSocket::UnconnectedState, 2000);
        };

        // The right code from the guesser.
        sendFromGuesserAndSeeItClosed(KnownFrames::remote3Now(0, 1));
        if (QTest::currentTestFailed())
            return;

        // Another sender is served as usual.
        QVERIFY(receiver.sendFrom(Other, KnownFrames::remote3Now(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(Section, Key), QStringLiteral("2"), 10000);
        QVERIFY(receiver.errorText().contains(QStringLiteral("arrival from 127.0.0.2 19 bytes: accepted")));

        // The guesser's next connection with the next valid code is still turned away.
        QVERIFY(QFile::remove(marker));
        sendFromGuesserAndSeeItClosed(KnownFrames::remote3Now(0, 2));
        if (QTest::currentTestFailed())
            return;
        QThread::msleep(300);
        QCOMPARE(receiver.setting(Section, Key), QStringLiteral("2"));
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(receiver.errorText().count(QStringLiteral("arrival from 127.0.0.1 19 bytes: accepted")), 0);
    }

    void noLimitWhenTurnedOff()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        QVERIFY(receiver.writeIni(ReceiverHarness::withoutRefusalLimit(settingsWithMarker(port, marker))));
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        auto client = receiver.openConnection();
        QVERIFY(client);
        for (int attempt = 0; attempt < 30; ++attempt)
            QVERIFY(ReceiverHarness::write(*client, wrongFrame(attempt)));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.setting(Section, Key), QStringLiteral("2"), 10000);
        const QString log = receiver.errorText();
        QCOMPARE(log.count(QStringLiteral("arrival from 127.0.0.1 19 bytes: refused")), 30);
        QVERIFY(!log.contains(QStringLiteral("shut out")));
        QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }
};

QTEST_GUILESS_MAIN(TestGuessing)
#include "tst_resilience_guessing.moc"
