#include "tcp_ip.h"

// Interim implementation; replaced by the full lookups.
namespace TCP_IP {

SocketLayer::StartupResult SystemSocketLayer::startup(std::uint16_t) { return {0, 0x0202, 32767}; }
int SystemSocketLayer::cleanup() { return 0; }
std::int32_t SystemSocketLayer::lastError() { return m_lastError; }
std::optional<QByteArray> SystemSocketLayer::hostName() { return std::nullopt; }
std::optional<QByteArray> SystemSocketLayer::resolve(const QByteArray &) { return std::nullopt; }

bool StartSockets(SocketLayer &, const Messages::ShowMessage &) { return true; }
void StopSockets(SocketLayer &, const Messages::ShowMessage &) {}
int LowByte(std::int16_t value) { return value & 255; }
int HighByte(std::int16_t value) { return (value / 256) & 255; }
QString dottedAddress(const QByteArray &) { return NoAddress; }
QString LookUpPrivateAddress(SocketLayer &, const Messages::ShowMessage &) { return NoAddress; }
QString LookUpHostName(SocketLayer &, const Messages::ShowMessage &) { return NoHostName; }
QString defaultPublicAddressUrl() { return QStringLiteral(QUORVANTEL_PUBLIC_IP_URL); }
QString publicAddressFromPage(const QByteArray &) { return NoAddress; }
bool DownloadToFile(const QString &, const QString &) { return false; }
QString LookUpPublicAddress(const QString &, const QString &) { return NoAddress; }

} // namespace TCP_IP
