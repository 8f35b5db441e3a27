#include "trayicona.h"

#include "winsock.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

// Interim implementation; replaced by the full notification-area module.
namespace TrayIcona {

SystemTray::SystemTray(QObject *parent) : Tray(parent) {}
SystemTray::~SystemTray() = default;
bool SystemTray::add(const QIcon &, const QString &) { return false; }
void SystemTray::remove() {}
bool SystemTray::isShown() const { return false; }
int SystemTray::execMenu(QMenu &, const QPoint &) { return 0; }
QPoint SystemTray::cursorPos() const { return {}; }

QString TrayTipText(const QString &versionText, const QString &copyright)
{
    return (QStringLiteral("Quorvantel Rolling Code ") + versionText + QStringLiteral(" - ") + copyright).left(MaxTipLength);
}
QString TrayTipText() { return {}; }
void CreateTrayMenu(Tray &) {}
void AddTrayIcon(Tray &, const QIcon &) {}
void RemoveTrayIcon(Tray &) {}
void ShowTrayMenu(Tray &, QWidget &, const std::function<void()> &) {}

void SetWindowHidden(QWidget &mainWindow, bool hide)
{
    mainWindow.setWindowState(hide ? Qt::WindowMinimized : Qt::WindowNoState);
    mainWindow.setVisible(!hide);
    mainWindow.update();
}

bool StartsWithWindows(const QString &) { return false; }

void EndProgram(Tray &tray, Winsock &socket, const std::function<void()> &endProcess)
{
    RemoveTrayIcon(tray);
    if (socket.State() == Winsock::StateConnected)
        socket.Close();
    if (endProcess)
        endProcess();
}

} // namespace TrayIcona
