// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Baselines for bench_receiver: the least a program must do to read what the receiver reads.
// It listens on the port given as its first argument, takes one connection at a time (no listening
// socket while connected, as the receiver), reads whatever arrives, and listens again when the peer
// goes. Built three times:
// - bench_receiver_bare_reader (Qt Core and Network only): reads and forgets;
// - bench_receiver_bare_window (BARE_WINDOW): a Qt Widgets program that also shows a window with a
//   label, so it loads fonts and paints text as every real window does;
// - bench_receiver_bare_durable (BARE_DURABLE): for every whole frame of 19 bytes it durably replaces
//   the file given as second argument (write a temporary file, fsync, rename, fsync the folder),
//   the [Rolling Code] 003 value counting up from the third argument: the ceiling for accepted frames.

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef BARE_WINDOW
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#ifdef BARE_DURABLE
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef BARE_DURABLE
// The settings text with the value of remote 003 replaced, written the way any crash-safe save must.
class DurableCounter
{
public:
    DurableCounter(const QString &path, qint64 first) : m_value(first)
    {
        m_target = QFile::encodeName(path);
        m_temporary = m_target + ".tmp";
        const qsizetype slash = m_target.lastIndexOf('/');
        m_folder = slash > 0 ? m_target.left(slash) : QByteArray(".");
        QFile file(path);
        QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QByteArray marker = "[Rolling Code]\n003=";
        const qsizetype at = text.indexOf(marker);
        if (at < 0) {
            m_head = text + (text.endsWith('\n') || text.isEmpty() ? "" : "\n") + marker;
        } else {
            m_head = text.left(at + marker.size());
            const qsizetype end = text.indexOf('\n', at + marker.size());
            m_tail = end < 0 ? QByteArray("\n") : text.mid(end);
        }
        if (m_tail.isEmpty())
            m_tail = "\n";
    }

    bool next()
    {
        const QByteArray data = m_head + QByteArray::number(++m_value) + m_tail;
        const int fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written =
            ::write(fd, data.constData(), static_cast<size_t>(data.size())) == data.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (!written || ::rename(m_temporary.constData(), m_target.constData()) != 0)
            return false;
        const int folder = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_temporary;
    QByteArray m_folder;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_value;
};
#endif

class BareReader : public QObject
{
public:
    explicit BareReader(quint16 port) : m_port(port)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &BareReader::take);
    }

#ifdef BARE_DURABLE
    void setCounter(DurableCounter *counter)
    {
        m_counter = counter;
    }
#endif

    bool listen()
    {
        return m_server.listen(QHostAddress::Any, m_port);
    }

private:
    void take()
    {
        QTcpSocket *socket = m_server.nextPendingConnection();
        if (!socket)
            return;
        m_server.close();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->abort();
            socket->deleteLater();
            listen();
        });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }

    void read(QTcpSocket *socket)
    {
        const qint64 bytes = socket->readAll().size();
        m_bytes += bytes;
#ifdef BARE_DURABLE
        // One write per whole frame; the bytes of a frame may come in several reads.
        m_pending += bytes;
        for (; m_pending >= 19; m_pending -= 19)
            m_counter->next();
#endif
    }

    quint16 m_port;
    QTcpServer m_server;
    qint64 m_bytes = 0;
#ifdef BARE_DURABLE
    DurableCounter *m_counter = nullptr;
    qint64 m_pending = 0;
#endif
};

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const quint16 port = static_cast<quint16>(arguments.value(1).toUInt());
#ifdef BARE_WINDOW
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("In ascolto sulla porta %1").arg(port)));
    window.resize(640, 480);
    window.show();
#endif
    BareReader reader(port);
#ifdef BARE_DURABLE
    DurableCounter counter(arguments.value(2), arguments.value(3).toLongLong());
    reader.setCounter(&counter);
#endif
    if (!reader.listen())
        return 1;
    return Application::exec();
}
