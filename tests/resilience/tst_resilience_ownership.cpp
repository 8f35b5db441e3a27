// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// A receiver run as root takes a frame and stores the code in a settings file that belongs to
// somebody else: the file must stay theirs, with its mode, after every write.

#include "support/rawclient.h"
#include "support/receiverharness.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestOwnership : public QObject
{
    Q_OBJECT

private slots:
    void acceptedFramesKeepOwnerGroupAndMode()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give the settings file to another user");
        constexpr uid_t Nobody = 65534;
        constexpr gid_t NoGroup = 65534;

        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        const QByteArray ini = QFile::encodeName(receiver.iniPath());
        QCOMPARE(::chown(ini.constData(), Nobody, NoGroup), 0);
        QCOMPARE(::chmod(ini.constData(), 0640), 0);
        QVERIFY(receiver.start(port));

        for (int code = 1; code <= 2; ++code) {
            RawConnection client;
            QVERIFY(deliver(client, port, KnownFrames::remote3Now(0, code), [&receiver, code] {
                return receiver.setting(QStringLiteral("Rolling Code"), QStringLiteral("003")) ==
                       QString::number(code + 1);
            }));
            struct stat info {
            };
            QCOMPARE(::stat(ini.constData(), &info), 0);
            QCOMPARE(info.st_uid, Nobody);
            QCOMPARE(info.st_gid, NoGroup);
            QCOMPARE(static_cast<int>(info.st_mode & 07777), 0640);
        }
    }
};

QTEST_GUILESS_MAIN(TestOwnership)
#include "tst_resilience_ownership.moc"
