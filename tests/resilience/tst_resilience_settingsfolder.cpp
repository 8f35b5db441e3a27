// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The running receiver and a settings folder that another user can reach: it refuses to start in a
// folder that someone else may write, keeps every write in the folder it opened at start-up while
// another user swaps a folder on the path for a link to a folder of root's, and leaves a settings
// file that its owner made read-only as it is. The attacks run as root against an unprivileged user
// (uid 65534, dropped with setpriv).

#include "support/codesinmemory.h"
#include "support/folderattack.h"
#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = FolderAttack::Attacker;

QByteArray encoded(const QString &path)
{
    return FolderAttack::encoded(path);
}

QStringList entries(const QString &folder)
{
    return FolderAttack::entries(folder);
}

} // namespace

class TestSettingsFolderAttacks : public QObject
{
    Q_OBJECT

private slots:
    void unsafeFolderRefusesToStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("givenAway");
        QTest::addColumn<QString>("who");
        QTest::newRow("every user") << 0777 << false << QStringLiteral("every user");
        QTest::newRow("sticky") << 01777 << false << QStringLiteral("every user");
        QTest::newRow("another owner") << 0755 << true << QStringLiteral("its owner");
    }
    void unsafeFolderRefusesToStart()
    {
        QFETCH(int, mode);
        QFETCH(bool, givenAway);
        QFETCH(QString, who);
        if (givenAway && ::geteuid() != 0)
            QSKIP("only root can give the folder to another user");
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        const QByteArray settings = readWholeFile(receiver.iniPath());
        QVERIFY(::chmod(encoded(receiver.folder()).constData(), static_cast<mode_t>(mode)) == 0);
        if (givenAway)
            QVERIFY(::chown(encoded(receiver.folder()).constData(), Nobody, Nobody) == 0);
        receiver.captureErrors();

        QVERIFY(receiver.launch(port));
        QVERIFY(receiver.process().waitForFinished(15000));
        QCOMPARE(receiver.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(receiver.process().exitCode() != 0);
        const QString log = receiver.errorText();
        for (const QString &said :
             {QStringLiteral("not starting"), who, QFileInfo(receiver.folder()).canonicalFilePath(),
              QStringLiteral("cap_net_bind_service"), QStringLiteral("only root can write")})
            QVERIFY2(log.contains(said), qPrintable(log));
        QCOMPARE(readWholeFile(receiver.iniPath()), settings);
        QVERIFY(!RawConnection::connectTo(port, 200).isOpen());
    }

    // Taken all the same, the code kept in memory, the file byte for byte as its owner left it.
    void readOnlyFileIsLeftUntouched()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const auto marker = [&receiver](int n) { return receiver.filePath(QStringLiteral("canale%1").arg(n)); };
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3},
                                                           {{0, QStringLiteral("touch ") + marker(1)},
                                                            {1, QStringLiteral("touch ") + marker(2)},
                                                            {2, QStringLiteral("touch ") + marker(3)}})));
        QVERIFY(::chmod(encoded(receiver.iniPath()).constData(), 0444) == 0);
        const QByteArray settings = readWholeFile(receiver.iniPath());
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        verifyCodesKeptInMemory(receiver, marker);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(readWholeFile(receiver.iniPath()), settings);
        struct stat info {
        };
        QCOMPARE(::stat(encoded(receiver.iniPath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0444u);
        QVERIFY2(receiver.errorText().contains(QLatin1String("read-only")), qPrintable(receiver.errorText()));
        for (const QString &entry : entries(receiver.folder()))
            QVERIFY2(!entry.startsWith(QLatin1String("Quorvantel.ini.")), qPrintable(entry));
    }

    // Root's receiver, its settings folder safe but inside a folder another user owns: that user swaps
    // the settings folder for a link to a folder of root's while frames are taken. Every write stays
    // in the folder opened at start-up; nothing appears in root's folder.
    void folderSwappedWhileFramesAreTaken()
    {
        if (::geteuid() != 0)
            QSKIP("the attack needs root as the receiver and another user as the attacker");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing");
        FolderAttack scene;
        QVERIFY(scene.isValid());
        const QString ini = scene.settings() + QStringLiteral("/Quorvantel.ini");

        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(writeWholeFile(ini, ReceiverHarness::iniText(port, {3})));
        receiver.setArguments({QStringLiteral("--settings"), ini});
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        QProcess attacker;
        QVERIFY(scene.startAttacker(attacker, QStringLiteral("cd attic || exit 1; i=0; "
                                                             "while [ ! -e ../stop ] && [ $i -lt 200000 ]; do "
                                                             "i=$((i+1)); mv settings settings.real && "
                                                             "ln -sfn ../victim settings; rm -f settings; "
                                                             "mv settings.real settings; done")));
        constexpr int Frames = 40;
        RawConnection client;
        for (int code = 1; code <= Frames; ++code) {
            const auto taken = deliver(client, port, KnownFrames::remote3Now(0, code), [&receiver, code] {
                return receiver.errorText().count(QLatin1String(": accepted,")) >= code;
            });
            QVERIFY2(taken, qPrintable(QStringLiteral("frame %1 not taken").arg(code)));
        }
        QVERIFY(writeWholeFile(scene.path(QStringLiteral("stop")), "stop\n"));
        QVERIFY(attacker.waitForFinished(30000));
        QCOMPARE(attacker.exitCode(), 0);
        receiver.stop();

        QVERIFY(scene.victimUntouched());
        QCOMPARE(entries(scene.attic()), QStringList{QStringLiteral("settings")});
        QCOMPARE(entries(scene.settings()), QStringList{QStringLiteral("Quorvantel.ini")});
        QCOMPARE(IniText::value(readWholeFile(ini), QStringLiteral("Rolling Code"), QStringLiteral("003")),
                 QString::number(Frames + 1));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolderAttacks)
#include "tst_resilience_settingsfolder.moc"
