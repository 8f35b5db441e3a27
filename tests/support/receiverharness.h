// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

// Runs the real receiver as a separate process for end-to-end tests: the built executable is copied
// into a temporary folder of its own, beside its own Quorvantel.ini, started on the offscreen
// platform, and awaited until its port accepts connections.
//
//   ReceiverHarness receiver;
//   const quint16 port = ReceiverHarness::freePort();
//   receiver.writeIni(ReceiverHarness::iniText(port, {3}, {{3, "touch /tmp/x"}}));
//   QVERIFY(receiver.start(port));
//   QVERIFY(receiver.send(frame));                       // one connection, one write, then closed
//   auto client = receiver.openConnection();             // or several frames on one connection
//   QVERIFY(ReceiverHarness::write(*client, frame));
//   QTRY_COMPARE(receiver.setting("Rolling Code", "003"), QString("2"));
//   const auto rss = receiver.residentKb();              // what the running process holds
//   receiver.captureErrors();                            // before start: the log goes to a file
//   QTRY_VERIFY(receiver.errorText().contains("..."));   // instead of this test's standard error

#include "settings/initext.h"
#include "settings/receiverkeys.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>

#include <initializer_list>
#include <map>
#include <memory>

class ReceiverHarness
{
public:
    ReceiverHarness()
    {
        // The program under test: the desktop program unless the test table names another (the
        // headless service). Copied under its own name; the settings file beside it is the same one.
        const QString chosen = qEnvironmentVariable("QUORVANTEL_RECEIVER_UNDER_TEST");
        const QString source = chosen.isEmpty() ? QStringLiteral(QUORVANTEL_RECEIVER_EXE) : chosen;
        m_executable = m_dir.filePath(QFileInfo(source).fileName());
        m_valid = m_dir.isValid() && QFile::copy(source, m_executable);
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    }

    ~ReceiverHarness() { stop(); }

    ReceiverHarness(const ReceiverHarness &) = delete;
    ReceiverHarness &operator=(const ReceiverHarness &) = delete;

    bool isValid() const { return m_valid; }
    QString folder() const { return m_dir.path(); }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Quorvantel.ini")); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QProcess &process() { return m_process; }
    QString executable() const { return m_executable; }

    // A variable the receiver gets in its environment on top of this process's (e.g. which sound
    // server it talks to).
    void setEnvironment(const QString &name, const QString &value) { m_environment.insert(name, value); }

    // Where the test reaches the receiver (loopback unless it runs in a network namespace).
    void setHost(const QHostAddress &host) { m_host = host; }
    QHostAddress host() const { return m_host; }

    // Runs the receiver through a launcher, e.g. {"ip", "netns", "exec", "ns"}, which must end by
    // executing it in its own place (same process id).
    void setLauncher(const QStringList &launcher) { m_launcher = launcher; }

    // Arguments after the executable, e.g. {"--settings", path}.
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }

    // The receiver's standard error (its log) is kept in a file of the temporary folder, across
    // restarts, instead of being passed on to this test's own; errorText() reads it.
    void captureErrors() { m_captureErrors = true; }
    QString errorText() const
    {
        QFile file(errorLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString errorLogPath() const { return m_dir.filePath(QStringLiteral("stderr.log")); }

    // A loopback port that nobody listens on right now.
    static quint16 freePort() { return freeLoopbackPort(); }

    // A settings file: the port, the enabled remotes, channel command lines by channel index (0..3).
    static QByteArray iniText(quint16 port, std::initializer_list<int> enabledRemotes = {},
                              const std::map<int, QString> &channels = {},
                              const QString &receiverNumber = QStringLiteral("1"))
    {
        QByteArray text = "[Quorvantel]\nPorta=" + QByteArray::number(port) + "\n";
        for (int n = 0; n < 4; ++n) {
            const auto it = channels.find(n);
            text += "CHN" + QByteArray::number(n + 1) + "=" +
                    (it == channels.end() ? QByteArray() : it->second.toUtf8()) + "\n";
        }
        text += "ID_Dis=" + receiverNumber.toUtf8() + "\nSuono=\n[Telecomandi]\n";
        for (int remote : enabledRemotes)
            text += ReceiverKeys::remoteKey(remote).toUtf8() + "=1\n";
        return text;
    }

    // The settings text with one more value in [Quorvantel].
    static QByteArray withReceiverSetting(const QByteArray &text, const QString &key, const QString &value)
    {
        return IniText::withValue(text, ReceiverKeys::SectionReceiver, key, value);
    }

    // Floods of refused frames from loopback would shut loopback out: tests of load turn the limit off.
    static QByteArray withoutRefusalLimit(const QByteArray &text)
    {
        return withReceiverSetting(text, QStringLiteral("TentativiAlMinuto"), QStringLiteral("0"));
    }

    bool writeIni(const QByteArray &text)
    {
        QFile file(iniPath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }

    QString setting(const QString &section, const QString &key, const QString &defaultValue = QString()) const
    {
        return readSetting(section, key, defaultValue, iniPath());
    }

    // Starts the receiver and waits until it accepts connections on port.
    bool start(quint16 port, int timeoutMs = 20000) { return launch(port, timeoutMs) && waitUntilAccepting(timeoutMs); }

    // Starts the receiver without waiting for its port (which may never open).
    bool launch(quint16 port, int timeoutMs = 20000)
    {
        if (!m_valid)
            return false;
        m_port = port;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(m_environment);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_dir.path());
        if (m_captureErrors) {
            m_process.setProcessChannelMode(QProcess::SeparateChannels);
            m_process.setStandardErrorFile(errorLogPath(), QIODevice::Append);
        } else {
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        m_process.setStandardOutputFile(QProcess::nullDevice());
        if (m_launcher.isEmpty())
            m_process.start(m_executable, m_arguments);
        else
            m_process.start(m_launcher.first(), m_launcher.mid(1) << m_executable << m_arguments);
        return m_process.waitForStarted(timeoutMs);
    }

    // True once a connection to the port succeeds; the probe connection is closed at once.
    bool waitUntilAccepting(int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (m_process.state() != QProcess::Running)
                return false;
            QTcpSocket probe;
            probe.connectToHost(m_host, m_port);
            if (probe.waitForConnected(500)) {
                probe.disconnectFromHost();
                if (probe.state() != QAbstractSocket::UnconnectedState)
                    probe.waitForDisconnected(500);
                // Give the receiver a moment to listen again after the probe went away.
                QThread::msleep(50);
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // Connects, writes the bytes in one write, waits until they are out, and closes. The receiver
    // stops listening while it serves a connection, so a client that connects before it has seen the
    // previous one go may land in the old backlog and be dropped: the pause keeps presses apart, as
    // the seconds between two key presses do.
    bool send(const QByteArray &bytes, int timeoutMs = 5000) { return sendFrom(QHostAddress(), bytes, timeoutMs); }

    // As send(), from a chosen local address (e.g. 127.0.0.2, another sender on loopback).
    bool sendFrom(const QHostAddress &source, const QByteArray &bytes, int timeoutMs = 5000)
    {
        QTcpSocket client;
        if (!source.isNull() && !client.bind(source))
            return false;
        client.connectToHost(m_host, m_port);
        if (!client.waitForConnected(timeoutMs))
            return false;
        client.write(bytes);
        if (!client.waitForBytesWritten(timeoutMs))
            return false;
        client.disconnectFromHost();
        if (client.state() != QAbstractSocket::UnconnectedState)
            client.waitForDisconnected(timeoutMs);
        QThread::msleep(PauseMs);
        return true;
    }

    // A connection that stays open for several frames.
    std::unique_ptr<QTcpSocket> openConnection(int timeoutMs = 5000)
    {
        auto client = std::make_unique<QTcpSocket>();
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->connectToHost(m_host, m_port);
        if (!client->waitForConnected(timeoutMs))
            return nullptr;
        return client;
    }

    // One frame on an open connection; the pause keeps it from arriving together with the next.
    static bool write(QTcpSocket &client, const QByteArray &bytes, int timeoutMs = 5000)
    {
        client.write(bytes);
        if (!client.waitForBytesWritten(timeoutMs))
            return false;
        QThread::msleep(PauseMs);
        return true;
    }

    static constexpr int PauseMs = 150;

    quint16 port() const { return m_port; }

    // The running receiver's process id, 0 when it is not running.
    qint64 pid() const { return m_process.state() == QProcess::NotRunning ? 0 : m_process.processId(); }

    // Resident memory (VmRSS) of a process in kB, nullopt when it cannot be read.
    static std::optional<qint64> residentKb(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (pid <= 0 || !status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("VmRSS:"))
                continue;
            bool ok = false;
            const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional<qint64>(kb) : std::nullopt;
        }
        return std::nullopt;
    }
    std::optional<qint64> residentKb() const { return residentKb(pid()); }

    // Number of open file descriptors of a process, -1 when they cannot be listed.
    static int openDescriptors(qint64 pid)
    {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        if (pid <= 0 || !fds.exists())
            return -1;
        return static_cast<int>(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    }
    int openDescriptors() const { return openDescriptors(pid()); }

    // Ends the receiver with SIGKILL, as a power cut or an out-of-memory kill would, and reaps it.
    bool killHard(int timeoutMs = 5000)
    {
        const qint64 id = pid();
        if (id <= 0)
            return false;
        ::kill(static_cast<pid_t>(id), SIGKILL);
        return m_process.waitForFinished(timeoutMs);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QString m_executable;
    QProcess m_process;
    QProcessEnvironment m_environment;
    quint16 m_port = 0;
    QHostAddress m_host = QHostAddress(QHostAddress::LocalHost);
    QStringList m_launcher;
    QStringList m_arguments;
    bool m_captureErrors = false;
    bool m_valid = false;
};
