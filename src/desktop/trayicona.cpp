/*
 * Drives the notification-area icon and its popup menu, and tells whether the program has a
 * start-with-the-session entry. A Tray owns its menu through a guarded pointer, and SystemTray
 * wraps one QSystemTrayIcon, created on the first add and only hidden by remove, whose activations
 * it passes on, queued, as iconMessage numbers. The free functions build the menu with an
 * identifier in each action's data, pop it up at the cursor and act on the identifier that
 * menuIdentifier reads back. StartsWithWindows finds the autostart entry under the XDG
 * configuration folder, reads it without blocking and checks its Exec key; EndProgram takes the
 * icon and menu away, closes a connected socket, then ends the process.
 */
#include "desktop/trayicona.h"

#include "settings/appinfo.h"
#include "reception/winsock.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TrayIcona {

namespace {

// Desktop entries are a few hundred bytes; anything this large is not one.
constexpr qint64 MaxEntrySize = 1024 * 1024;

// Qt's activation reasons as message numbers; Unknown, and any reason not listed, comes out as a
// mouse move.
int messageFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return MessageLeftDown;
    case QSystemTrayIcon::Context:
        return MessageRightUp;
    case QSystemTrayIcon::DoubleClick:
        return MessageLeftDoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return MessageMiddleDown;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return MessageMouseMove;
}

// The whole content of a regular file, or nothing. Opened without blocking so that a FIFO or a
// device put in the entry's place cannot hold up start-up; the type is checked on the open file.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal device opened here from becoming the controlling terminal;
    // O_CLOEXEC keeps the descriptor out of started processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    // Closes the descriptor on every return below, failed or not.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    // fstat on the open descriptor checks the very file that will be read, not whatever the path
    // names a moment later; an oversized file is refused before any read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxEntrySize)
        return std::nullopt;

    QByteArray data;
    char buffer[4096];
    for (;;) {
        // A read error gives nothing rather than a partial entry.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        data.append(buffer, n);
        // Checked again while reading, since the file may have grown after fstat.
        if (data.size() > MaxEntrySize)
            return std::nullopt;
    }
    return data;
}

} // namespace

Tray::~Tray()
{
    // QPointer turns null once the menu is destroyed elsewhere, so this deletes nothing twice.
    delete m_menu.data();
}

void Tray::setMenu(QMenu *menu)
{
    // Passing the current menu again keeps it; null or another menu schedules the old one's
    // deletion.
    if (m_menu && m_menu != menu)
        m_menu->deleteLater();
    m_menu = menu;
}

SystemTray::SystemTray(QObject *parent) : Tray(parent) {}

SystemTray::~SystemTray() = default;

bool SystemTray::add(const QIcon &icon, const QString &tip)
{
    // A shown icon keeps its old image and tip: the arguments are then ignored.
    if (isShown())
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_icon) {
        // Created once; after remove the hidden icon, with its connection, is reused here.
        m_icon = std::make_unique<QSystemTrayIcon>();
        // Queued, as a posted message: the handlers may open the menu and remove the icon, and the
        // icon's own widget must not be destroyed under its mouse handler, which emits activated.
        connect(
            m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { emit iconMessage(messageFor(reason)); },
            Qt::QueuedConnection);
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->show();
    return m_icon->isVisible();
}

void SystemTray::remove()
{
    // Only hidden: the object and its activated connection stay for the next add.
    if (m_icon)
        m_icon->hide();
}

bool SystemTray::isShown() const
{
    return m_icon && m_icon->isVisible();
}

int SystemTray::execMenu(QMenu &menu, const QPoint &pos)
{
    // Blocks in the menu's own loop until an entry is chosen or the menu is dismissed; dismissal
    // gives a null action and so 0.
    return menuIdentifier(menu.exec(pos));
}

QPoint SystemTray::cursorPos() const
{
    return QCursor::pos();
}

QString TrayTipText(const QString &versionText, const QString &copyright)
{
    return (AppInfo::Title + QLatin1Char(' ') + versionText + QStringLiteral(" - ") + copyright).left(MaxTipLength);
}

QString TrayTipText()
{
    return TrayTipText(AppInfo::versionText(), AppInfo::Copyright);
}

void CreateTrayMenu(Tray &tray)
{
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("TrayMenu"));
    // The identifier in each action's data is what menuIdentifier and ShowTrayMenu read back.
    menu->addAction(TextOpen)->setData(IdOpen);
    menu->addSeparator()->setData(IdSeparator);
    menu->addAction(TextEnd)->setData(IdEnd);
    tray.setMenu(menu);
}

void AddTrayIcon(Tray &tray, const QIcon &icon)
{
    tray.add(icon, TrayTipText());
}

void RemoveTrayIcon(Tray &tray)
{
    // The menu goes after the icon, and is deleted once control is back in the event loop.
    tray.remove();
    tray.setMenu(nullptr);
}

int menuIdentifier(const QAction *action)
{
    if (!action)
        return 0;
    bool ok = false;
    // Data that is not a number, such as none at all, gives 0; the separator gives IdSeparator.
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

void ShowTrayMenu(Tray &tray, QWidget &mainWindow, const std::function<void()> &endProgram)
{
    QMenu *menu = tray.menu();
    if (!menu)
        return;
    // Any other value, 0 for a dismissed menu included, does nothing.
    switch (tray.execMenu(*menu, tray.cursorPos())) {
    case IdOpen:
        SetWindowHidden(mainWindow, false);
        break;
    case IdEnd:
        if (endProgram)
            endProgram();
        break;
    default:
        break;
    }
}

void SetWindowHidden(QWidget &mainWindow, bool hide)
{
    // The state is set before visibility, so a shown window comes back normal rather than
    // minimised.
    mainWindow.setWindowState(hide ? Qt::WindowMinimized : Qt::WindowNoState);
    mainWindow.setVisible(!hide);
    mainWindow.update();
}

QString autostartEntryPath(const QString &executableBaseName, const QString &xdgConfigHome,
                           const QString &home)
{
    // A name that is empty, holds a slash or NUL, or is "." or "..", could leave the autostart
    // folder or name no file, so there is no path.
    if (executableBaseName.isEmpty() || executableBaseName.contains(QLatin1Char('/'))
        || executableBaseName == QLatin1String(".") || executableBaseName == QLatin1String("..")
        || executableBaseName.contains(QChar::Null))
        return {};
    // Relative values of the variable are to be ignored, as if it were unset.
    QString config = xdgConfigHome;
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        if (home.isEmpty())
            return {};
        // For example, base name "rx", an empty variable and home "/h" give
        // "/h/.config/autostart/rx.desktop"; cleanPath then collapses a doubled slash from a
        // config value ending in "/".
        config = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(config + QStringLiteral("/autostart/") + executableBaseName + QStringLiteral(".desktop"));
}

std::optional<QString> desktopEntryExec(QStringView text)
{
    bool inEntry = false;
    for (QStringView line : text.tokenize(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return of CRLF lines.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only keys of the [Desktop Entry] group count; any other group header switches
            // reading off until it comes back.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The key is compared after trimming, so "Exec = x" matches, but a localised "Exec[xx]"
        // does not; the first match wins, and "Exec=" gives an empty string, not nullopt.
        if (line.first(eq).trimmed() == QLatin1String("Exec"))
            return line.sliced(eq + 1).trimmed().toString();
    }
    return std::nullopt;
}

bool StartsWithWindows(const QString &executableBaseName)
{
    const QString path = autostartEntryPath(executableBaseName, qEnvironmentVariable("XDG_CONFIG_HOME"),
                                            QDir::homePath());
    if (path.isEmpty())
        return false;
    const std::optional<QByteArray> data = readRegularFile(path);
    if (!data)
        return false;
    const std::optional<QString> exec = desktopEntryExec(QString::fromUtf8(*data));
    // True only for a readable regular file whose entry group has a non-empty Exec; its command is
    // not compared with this program.
    return exec && !exec->isEmpty();
}

void EndProgram(Tray &tray, Winsock &socket, const std::function<void()> &endProcess)
{
    // The icon and menu go first, before the socket and the process.
    RemoveTrayIcon(tray);
    if (socket.State() == Winsock::StateConnected)
        socket.Close();
    if (endProcess)
        endProcess();
}

} // namespace TrayIcona
