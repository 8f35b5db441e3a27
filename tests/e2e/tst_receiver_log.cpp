// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The receiver's log on standard error, where it carries a decision: start and exit, a port that
// cannot be listened on and why, each arrival's verdict, each channel program started or not.

#include "frame/commandframe.h"
#include "support/receiverharness.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Sends SIGTERM to the receiver and returns true only if it finishes within ten seconds through a
// normal exit with code 0. A death by signal counts as failure even when the code reads 0.
bool endsNormally(ReceiverHarness &receiver)
{
    ::kill(static_cast<pid_t>(receiver.process().processId()), SIGTERM);
    return receiver.process().waitForFinished(10000) && receiver.process().exitStatus() == QProcess::NormalExit &&
           receiver.process().exitCode() == 0;
}

} // namespace

// Each slot runs a real receiver through ReceiverHarness with its standard error captured, then
// checks the log lines it wrote.
class TestReceiverLog : public QObject
{
    Q_OBJECT

private slots:
    void portInUseIsLoggedWithItsReason()
    {
        // Listening on port 0 lets the system pick a free port. The holder keeps that port bound
        // for the whole test, so the receiver's bind fails because the port is in use, not for
        // lack of rights.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::Any, 0));
        const quint16 port = holder.serverPort();

        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        receiver.captureErrors();
        QVERIFY(receiver.launch(port));

        // The trailing " - " marks where the receiver's own words end and the system's reason
        // begins; the reason is cut out below.
        const QString failure = QStringLiteral("cannot listen on port %1 - ").arg(port);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(failure), 10000);
        const QString log = receiver.errorText();
        QVERIFY2(log.contains(QStringLiteral("Quorvantel %1.%2.%3 starting")
                                  .arg(QUORVANTEL_VERSION_MAJOR)
                                  .arg(QUORVANTEL_VERSION_MINOR)
                                  .arg(QUORVANTEL_VERSION_PATCH)),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("settings file: ") + receiver.iniPath()), qPrintable(log));
        // The system's reason follows, and a free port is no matter of rights: no hint.
        const QString reason = log.mid(log.indexOf(failure) + failure.size()).section(QLatin1Char('\n'), 0, 0);
        // (Qt's message, in the interface's language.)
        QVERIFY2(reason.trimmed().size() > 3, qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("cap_net_bind_service")));

        // The failed bind leaves the receiver running. A termination request must still end it
        // with code 0 and a closing log line.
        QVERIFY(endsNormally(receiver));
        QVERIFY2(receiver.errorText().contains(QStringLiteral("exiting with code 0")),
                 qPrintable(receiver.errorText()));
    }

    // Without the right to bind a port below 1024 the log names the two ways out.
    void lowPortWithoutTheRightNamesTheWaysOut()
    {
        // 1023 is the highest port that stays privileged under the usual unprivileged start of
        // 1024.
        constexpr quint16 port = 1023;
        QFile start(QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
        // The kernel's lowest port that ordinary users may bind. If it is 1023 or lower, the bind
        // would succeed and there is nothing to test. If the file cannot be opened, the test goes
        // on.
        if (start.open(QIODevice::ReadOnly) && start.readAll().trimmed().toInt() <= port)
            QSKIP("ordinary users may bind low ports on this machine");

        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        // As root the bind would succeed, so the receiver is launched through setpriv as nobody
        // and nogroup, with no inherited capabilities.
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("no setpriv to run the receiver as nobody");
            receiver.setLauncher({setpriv, QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all")});
            // Mode 0705 lets nobody, as "other", enter and read the folder, so it can reach the
            // executable and the settings file.
            QVERIFY(QFile::setPermissions(receiver.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                                 QFileDevice::ExeOther));
        }
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        receiver.captureErrors();
        QVERIFY(receiver.launch(port));

        // Waits for the hint to appear, then checks that the whole log has the failure line and
        // both ways out.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("cap_net_bind_service")), 10000);
        const QString log = receiver.errorText();
        QVERIFY2(log.contains(QStringLiteral("cannot listen on port 1023 - ")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("choose a port of 1024 or above")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("setcap cap_net_bind_service=+ep")), qPrintable(log));
    }

    void verdictsAndProgramsAreLogged()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        // Channel 0's program touches this file, which proves a program really started.
        const QString marker = receiver.filePath(QStringLiteral("ran"));
        // The program keyed 0 serves frames sent as remote3Now(0, …), which the log reports as
        // channel 1; key 1 names a missing path, and key 2 a bare name absent from the search
        // path.
        QVERIFY(
            receiver.writeIni(ReceiverHarness::iniText(port, {3},
                                                       {{0, QStringLiteral("touch ") + marker},
                                                        {1, QStringLiteral("/nonexistent/quorvantel-program --flag")},
                                                        {2, QStringLiteral("quorvantel-no-such-program")}})));
        receiver.captureErrors();
        QVERIFY(receiver.start(port));

        auto client = receiver.openConnection();
        QVERIFY(client);
        // Five bytes, refused for length. Code 1 is then accepted, its repeat refused, and codes 2
        // and 3 accepted on the next channels.
        QVERIFY(ReceiverHarness::write(*client, "hello"));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(0, 1)));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(0, 1)));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(1, 2)));
        QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(2, 3)));
        // The last expected line and the marker are awaited before the log is read. The program
        // runs in its own process, so the marker can appear after the log line.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.errorText().contains(QStringLiteral("quorvantel-no-such-program - ")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);

        const QString log = receiver.errorText();
        // Each arrival a whole line of its own, under its category.
        const QString from = QStringLiteral("\nquorvantel.reception: arrival from 127.0.0.1 ");
        // Each arrival line starts with the newline held in from, so it must open a line of its
        // own.
        const QStringList expected{
            from + QStringLiteral("5 bytes: refused, wrong length (not 19 bytes in one arrival)"),
            from + QStringLiteral("19 bytes: accepted, remote 3 channel 1 next code 2"),
            QStringLiteral("channel program started: touch pid "),
            from + QStringLiteral("19 bytes: refused, not the expected rolling code"),
            from + QStringLiteral("19 bytes: accepted, remote 3 channel 2 next code 3"),
            QStringLiteral("cannot start the channel program /nonexistent/quorvantel-program - no such file"),
            from + QStringLiteral("19 bytes: accepted, remote 3 channel 3 next code 4"),
            QStringLiteral(
                "cannot start the channel program quorvantel-no-such-program - not found on the search path"),
        };
        // In this order, one line each.
        qsizetype at = 0;
        // Each search starts just past the previous match, so a line found earlier in the log does
        // not count and the order is enforced.
        for (const QString &line : expected) {
            const qsizetype found = log.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line + QStringLiteral("\n--- log:\n") + log));
            at = found + line.size();
        }
    }

    // A format of the user's own choosing is honoured, as in any Qt program.
    void messagePatternIsHonoured()
    {
        ReceiverHarness receiver;
        QVERIFY(receiver.isValid());
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(receiver.writeIni(ReceiverHarness::iniText(port, {3})));
        // Set only in the receiver's environment. The expected line below shows the info type and
        // the quorvantel.reception category in the pattern's fields.
        receiver.setEnvironment(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}|%{category}|%{message}"));
        receiver.captureErrors();
        QVERIFY(receiver.start(port));
        QTRY_VERIFY_WITH_TIMEOUT(
            receiver.errorText().contains(QStringLiteral("info|quorvantel.reception|listening on port %1").arg(port)),
            10000);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReceiverLog)
#include "tst_receiver_log.moc"
