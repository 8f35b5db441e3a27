// Baselines for bench_receiver: the least a program must do to read what the receiver reads.
// It listens on the port given as its argument, takes one connection at a time (no listening socket
// while connected, as the receiver), reads whatever arrives, and listens again when the peer goes.
// Built twice: bench_receiver_bare_reader (Qt Core and Network only) and, with
// BARE_WINDOW, bench_receiver_bare_window (a Qt Widgets program that also shows a window).

#include <QTcpServer>
#include <QTcpSocket>

#ifdef BARE_WINDOW
#include <QApplication>
#include <QWidget>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

namespace {

class BareReader : public QObject
{
public:
    explicit BareReader(quint16 port) : m_port(port)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &BareReader::take);
    }

    bool listen() { return m_server.listen(QHostAddress::Any, m_port); }

private:
    void take()
    {
        QTcpSocket *socket = m_server.nextPendingConnection();
        if (!socket)
            return;
        m_server.close();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_bytes += socket->readAll().size(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->abort();
            socket->deleteLater();
            listen();
        });
        if (socket->bytesAvailable() > 0)
            m_bytes += socket->readAll().size();
    }

    quint16 m_port;
    QTcpServer m_server;
    qint64 m_bytes = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    const quint16 port = static_cast<quint16>(QCoreApplication::arguments().value(1).toUInt());
#ifdef BARE_WINDOW
    QWidget window;
    window.resize(640, 480);
    window.show();
#endif
    BareReader reader(port);
    if (!reader.listen())
        return 1;
    return Application::exec();
}
