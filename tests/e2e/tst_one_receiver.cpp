// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// One receiver per settings file, with real processes: a second desktop start on the same file brings
// the first one's window up and ends with status 0; a start on another file runs beside it; the
// desktop program and the headless service never share a file.

#include "support/receiverharness.h"

#include <QTemporaryDir>
#include <QTest>

class TestOneReceiver : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime; // the user's runtime folder, 0700 as a session's is

    // A receiver in the shared runtime folder, its log kept, its settings file naming port.
    bool prepare(ReceiverHarness &receiver, quint16 port)
    {
        receiver.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        receiver.captureErrors();
        return receiver.isValid() && receiver.writeIni(ReceiverHarness::iniText(port));
    }

    // A second process beside the harness's, with the same environment.
    struct Second {
        int exitCode = -1;
        QString errors;
        bool finished = false;
    };
    Second runSecond(ReceiverHarness &first, const QString &program, const QStringList &arguments = {})
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), first.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(first.folder());
        second.start(program, arguments);
        Second result;
        result.finished = second.waitForFinished(20000);
        if (!result.finished)
            second.kill();
        second.waitForFinished(5000);
        result.exitCode = second.exitCode();
        result.errors = QString::fromUtf8(second.readAllStandardError());
        return result;
    }

    QString headlessBeside(ReceiverHarness &receiver)
    {
        const QString path = receiver.filePath(QStringLiteral("quorvanteld"));
        if (!QFileInfo::exists(path))
            QFile::copy(QStringLiteral(QUORVANTEL_HEADLESS_EXE), path);
        return path;
    }

private slots:
    void secondStartOnTheSameFileShowsTheFirst_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("same name") << false;
        QTest::newRow("a link to the file") << true;
    }

    void secondStartOnTheSameFileShowsTheFirst()
    {
        QFETCH(bool, throughLink);
        ReceiverHarness first;
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(prepare(first, port));
        QVERIFY(first.start(port));

        QStringList arguments;
        if (throughLink) {
            const QString link = first.filePath(QStringLiteral("altro-nome.ini"));
            QVERIFY(QFile::link(first.iniPath(), link));
            arguments = {QStringLiteral("--settings"), link};
        }
        const Second second = runSecond(first, first.executable(), arguments);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.errors.contains(QStringLiteral("already runs on the settings file")),
                 qPrintable(second.errors));
        QVERIFY(second.errors.contains(QStringLiteral("window was brought to the front")));
        QTRY_VERIFY_WITH_TIMEOUT(first.errorText().contains(QStringLiteral("asked for the window: shown")), 5000);
        QCOMPARE(first.process().state(), QProcess::Running);
        QVERIFY(first.waitUntilAccepting(5000));
        QCOMPARE(first.errorText().count(QStringLiteral("listening on port")), 1);
    }

    // A receiver killed outright leaves its lock file behind; the next start takes it over.
    void aKilledReceiverDoesNotHoldTheFile()
    {
        ReceiverHarness first;
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(prepare(first, port));
        QVERIFY(first.start(port));
        QVERIFY(first.killHard());
        QVERIFY(first.start(port));
        QVERIFY(!first.errorText().contains(QStringLiteral("already runs")));
    }

    void anotherFileRunsBeside()
    {
        ReceiverHarness first;
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(prepare(first, port));
        QVERIFY(first.start(port));

        ReceiverHarness other;
        const quint16 otherPort = ReceiverHarness::freePort();
        QVERIFY(prepare(other, otherPort));
        const QString otherIni = other.filePath(QStringLiteral("altro.ini"));
        QVERIFY(writeWholeFile(otherIni, ReceiverHarness::iniText(otherPort)));
        other.setArguments({QStringLiteral("--settings"), otherIni});
        QVERIFY(other.start(otherPort));
        QVERIFY(first.waitUntilAccepting(5000));
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // Both ways round the desktop program and the service give way with status 3 and say who holds
    // the file; the one that runs is not disturbed (no window shown for a headless start).
    void desktopAndServiceNeverShareAFile_data()
    {
        QTest::addColumn<bool>("serviceFirst");
        QTest::newRow("service first") << true;
        QTest::newRow("desktop first") << false;
    }

    void desktopAndServiceNeverShareAFile()
    {
        QFETCH(bool, serviceFirst);
        ReceiverHarness first;
        const quint16 port = ReceiverHarness::freePort();
        QVERIFY(prepare(first, port));
        const QString service = headlessBeside(first);
        QString second = service;
        if (serviceFirst) {
            // The harness starts its own copy: that copy becomes the service, the desktop program second.
            second = first.filePath(QStringLiteral("quorvantel-desktop"));
            QVERIFY(QFile::rename(first.executable(), second));
            QVERIFY(QFile::copy(service, first.executable()));
        }
        QVERIFY(first.start(port));

        const Second result = runSecond(first, second);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 3);
        const QString expected = serviceFirst ? QStringLiteral("quorvanteld (pid %1) already runs")
                                              : QStringLiteral("the desktop receiver (pid %1) already runs");
        QVERIFY2(result.errors.contains(expected.arg(first.process().processId())), qPrintable(result.errors));
        QVERIFY(!first.errorText().contains(QStringLiteral("asked for the window")));
        QCOMPARE(first.process().state(), QProcess::Running);
        QVERIFY(first.waitUntilAccepting(5000));
    }
};

QTEST_GUILESS_MAIN(TestOneReceiver)
#include "tst_one_receiver.moc"
