// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// Enrolling and revoking a remote as the receiver's command line will: the keys file beside a real
// settings file changes, the settings file does not, and the URI carries what the transmitter needs.
#include "enrolment/enrolment.h"
#include "enrolment/qrcode.h"
#include "frame/enrolmenturi.h"
#include "settings/remotekeys.h"
#include "settings/settingsplace.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The settings file copied into each Folder and compared byte for byte after every operation. The
// URI's receiver number 42 is read from "ID_Dis= 0042", blank and leading zeros included. Its code
// 117 comes from remote 3's entry under [Rolling Code].
const QByteArray Settings = QByteArrayLiteral("[Quorvantel]\n"
                                              "Porta=5000\n"
                                              "ID_Dis= 0042\n"
                                              "[Telecomandi]\n"
                                              "003=1\n"
                                              "[Rolling Code]\n"
                                              "003=117\n"
                                              "005=1048576\n");

// Members are initialized in declaration order, so dir exists before the two paths are taken from
// it. The settings file is written only in the constructor body, after place has been built from
// its path.
struct Folder {
    QTemporaryDir dir;
    QString settings = dir.filePath(QStringLiteral("Quorvantel.ini"));
    QString keys = dir.filePath(QStringLiteral("Quorvantel.keys"));
    SettingsPlace place{settings}; // the settings file as start-up chooses it

    Folder() { writeWholeFile(settings, Settings); }
};

} // namespace

class TestEnrolment : public QObject
{
    Q_OBJECT

private slots:
    void enrolThenRevoke();
    void refusedEnrolmentsStoreNothing_data();
    void refusedEnrolmentsStoreNothing();
    void unreadableKeysFileIsNeverWrittenOver();
};

void TestEnrolment::enrolThenRevoke()
{
    Folder folder;
    const Enrolment::Result first = Enrolment::enrol(folder.place, 3, QStringLiteral("192.168.1.20"), 5000);
    QVERIFY2(first.ok, qPrintable(first.error));
    QVERIFY(!first.hadKey);
    // The keys file takes the settings file's name and folder. A first key for a remote reports
    // hadKey false.
    QCOMPARE(first.keysFile, folder.keys);

    const EnrolmentUri::ParseResult parsed = EnrolmentUri::parse(first.uri);
    QVERIFY2(parsed.enrolment, qPrintable(parsed.error));
    QCOMPARE(parsed.enrolment->host, QStringLiteral("192.168.1.20"));
    QCOMPARE(parsed.enrolment->port, 5000);
    QCOMPARE(parsed.enrolment->receiverNumber, 42);
    QCOMPARE(parsed.enrolment->remote, 3);
    QCOMPARE(parsed.enrolment->nextCode, 117);
    const RemoteKeys::LoadResult stored = RemoteKeys::load(folder.keys);
    QVERIFY2(stored.ok(), qPrintable(stored.error));
    QCOMPARE(stored.keys.remotes(), QList<int>{3});
    QCOMPARE(stored.keys.key(3), parsed.enrolment->key);
    // The text for the terminal is the QR code of exactly the URI's UTF-8 bytes.
    QCOMPARE(first.qrText, QrCode::terminalText(*QrCode::encode(first.uri.toUtf8())));

    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(folder.keys).constData(), &info), 0);
    // Masking with 07777 drops the file-type bits and keeps only the permissions: read and write
    // for the owner alone.
    QCOMPARE(info.st_mode & 07777, mode_t{0600});
    QCOMPARE(readWholeFile(folder.settings), Settings);

    // A new key for the same remote replaces the old one, which stops working.
    const Enrolment::Result second = Enrolment::enrol(folder.place, 3, QStringLiteral("fe80::1"), 100);
    // hadKey true tells the caller an existing key is being replaced. An IPv6 host and port 100
    // are taken as well.
    QVERIFY(second.ok && second.hadKey);
    const QByteArray newKey = EnrolmentUri::parse(second.uri).enrolment->key;
    QVERIFY(newKey != parsed.enrolment->key);
    QCOMPARE(RemoteKeys::load(folder.keys).keys.key(3), newKey);

    const Enrolment::Result revoked = Enrolment::revoke(folder.place, 3);
    QVERIFY(revoked.ok && revoked.hadKey);
    QVERIFY(revoked.uri.isEmpty() && revoked.qrText.isEmpty());
    QVERIFY(RemoteKeys::load(folder.keys).keys.remotes().isEmpty());
    // The old key's hex text must be gone from the file, not merely unlisted.
    QVERIFY(!readWholeFile(folder.keys).contains(newKey.toHex()));
    const Enrolment::Result again = Enrolment::revoke(folder.place, 3);
    // Revoking a remote that has no key still succeeds, reporting hadKey false.
    QVERIFY(again.ok && !again.hadKey);
    QCOMPARE(readWholeFile(folder.settings), Settings);
}

void TestEnrolment::refusedEnrolmentsStoreNothing_data()
{
    QTest::addColumn<int>("remote");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("error");
    // The last column is a part of the expected error, matched as a substring. Remote 3 is used
    // wherever the remote is not what is wrong.
    QTest::newRow("remote 0") << 0 << "10.0.0.1" << 5000 << "remote 0";
    QTest::newRow("remote 129") << 129 << "10.0.0.1" << 5000 << "remote 129";
    QTest::newRow("port 0") << 3 << "10.0.0.1" << 0 << "port 0";
    QTest::newRow("no host") << 3 << "" << 5000 << "port 5000";
    // Remote 5's stored code is 1048576, which the row names as a code no frame carries, so
    // enrolment is refused until that code is reset.
    QTest::newRow("code no frame carries") << 5 << "10.0.0.1" << 5000 << "reset its code";
}

void TestEnrolment::refusedEnrolmentsStoreNothing()
{
    QFETCH(int, remote);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, error);
    Folder folder;
    // Enrolling remote 7 first makes the keys file exist, so the comparison below notices a
    // refused enrolment that still rewrote it.
    QVERIFY(Enrolment::enrol(folder.place, 7, QStringLiteral("10.0.0.1"), 5000).ok);
    const QByteArray before = readWholeFile(folder.keys);
    const Enrolment::Result result = Enrolment::enrol(folder.place, remote, host, port);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QVERIFY(result.uri.isEmpty() && result.qrText.isEmpty());
    QCOMPARE(readWholeFile(folder.keys), before);
}

void TestEnrolment::unreadableKeysFileIsNeverWrittenOver()
{
    // The other remotes' keys would be lost, and they would be taken for plain remotes.
    Folder folder;
    const QByteArray broken = "003 not-a-key\n010 " + QByteArray(64, 'a') + '\n';
    // The chmod gives the file the mode enrol itself leaves, so only its content differs from a
    // file enrol wrote.
    QVERIFY(writeWholeFile(folder.keys, broken));
    ::chmod(QFile::encodeName(folder.keys).constData(), 0600);
    // Both calls run before the loop starts: an enrolment of an unlisted remote, and a revocation
    // of remote 10, the remote whose line is readable.
    for (const Enrolment::Result &result :
         {Enrolment::enrol(folder.place, 4, QStringLiteral("10.0.0.1"), 5000), Enrolment::revoke(folder.place, 10)}) {
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QLatin1String("line 1")), qPrintable(result.error));
        // The readable key's hex digits must not appear in the message.
        QVERIFY(!result.error.contains(QLatin1String("aaaaaaaa")));
    }
    // Neither refused call may have touched the file.
    QCOMPARE(readWholeFile(folder.keys), broken);
}

QTEST_GUILESS_MAIN(TestEnrolment)
#include "tst_enrolment.moc"
