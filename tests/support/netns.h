// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

// Network namespaces that a test makes and removes through iproute2's ip command, so that its
// traffic has addresses and links of its own and never leaves the machine. Needs root; obstacle()
// says why it cannot be done here, for a QSKIP.
//
//   TestNamespaces namespaces;
//   if (const QString obstacle = namespaces.obstacle(); !obstacle.isEmpty())
//       QSKIP(qPrintable(obstacle));
//   QVERIFY(namespaces.add(name) && namespaces.ip({"-n", name, "-6", "route", "add", ...}));
//   QVERIFY(namespaces.enter(name));            // this thread's sockets live there now
//   receiver.setLauncher(namespaces.launcher(name));

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

class TestNamespaces
{
public:
    TestNamespaces()
        : m_ip(QStandardPaths::findExecutable(QStringLiteral("ip"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")}))
    {
    }

    // Returns this thread to the namespace it started in and deletes every namespace added (with
    // the links that end in them), whatever happened.
    ~TestNamespaces()
    {
        if (m_home >= 0) {
            ::setns(m_home, CLONE_NEWNET);
            ::close(m_home);
        }
        for (const QString &name : std::as_const(m_added))
            ip({QStringLiteral("netns"), QStringLiteral("del"), name});
    }

    TestNamespaces(const TestNamespaces &) = delete;
    TestNamespaces &operator=(const TestNamespaces &) = delete;

    // Why namespaces cannot be made here, or an empty text.
    QString obstacle() const
    {
        if (::geteuid() != 0)
            return QStringLiteral("network namespaces need root");
        if (m_ip.isEmpty())
            return QStringLiteral("the ip command (iproute2) is not installed");
        return {};
    }

    // A name of this process's own, so that parallel tests never meet.
    static QString uniqueName(const QString &prefix) { return prefix + QString::number(::getpid()); }

    // Runs ip to its end; true when it exited with 0. What it printed goes to output when given, and
    // to a warning when it failed.
    bool ip(const QStringList &arguments, QByteArray *output = nullptr) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(m_ip, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        const QByteArray out = process.readAll();
        if (output)
            *output = out;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("ip %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), out.constData());
            return false;
        }
        return true;
    }

    // Adds a namespace, removed on destruction, with its loopback up.
    bool add(const QString &name)
    {
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), name}))
            return false;
        m_added.append(name);
        return ip({QStringLiteral("-n"), name, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                   QStringLiteral("up")});
    }

    // This thread's sockets from now on, and the processes it starts, live in the namespace.
    bool enter(const QString &name)
    {
        if (m_home < 0)
            m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int inside =
            ::open(QFile::encodeName(QStringLiteral("/run/netns/") + name).constData(), O_RDONLY | O_CLOEXEC);
        const bool entered = m_home >= 0 && inside >= 0 && ::setns(inside, CLONE_NEWNET) == 0;
        if (inside >= 0)
            ::close(inside);
        return entered;
    }

    // Runs a program in the namespace: put in front of its command line.
    QStringList launcher(const QString &name) const
    {
        return {m_ip, QStringLiteral("netns"), QStringLiteral("exec"), name};
    }

private:
    QString m_ip;
    QStringList m_added;
    int m_home = -1;
};
