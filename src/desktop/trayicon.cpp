#include "desktop/trayicon.h"

#include "settings/appinfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace TrayIcon {

namespace {

IconEvent eventFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return IconEvent::LeftPress;
    case QSystemTrayIcon::Context:
        return IconEvent::RightRelease;
    case QSystemTrayIcon::DoubleClick:
        return IconEvent::LeftDoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return IconEvent::MiddlePress;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return IconEvent::PointerMove;
}

} // namespace

Tray::~Tray()
{
    delete m_menu.data();
}

void Tray::setMenu(QMenu *menu)
{
    if (m_menu && m_menu != menu)
        m_menu->deleteLater();
    m_menu = menu;
}

SystemTray::SystemTray(QObject *parent) : Tray(parent)
{
}

SystemTray::~SystemTray() = default;

bool SystemTray::add(const QIcon &icon, const QString &tip)
{
    if (isShown())
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        // Queued, as a posted message: the handlers may open the menu and remove the icon, and the
        // icon's own widget must not be destroyed under its mouse handler, which emits activated.
        connect(
            m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { emit iconEvent(eventFor(reason)); },
            Qt::QueuedConnection);
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->show();
    return m_icon->isVisible();
}

void SystemTray::remove()
{
    if (m_icon)
        m_icon->hide();
}

bool SystemTray::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void SystemTray::setTip(const QString &tip)
{
    if (m_icon)
        m_icon->setToolTip(tip);
}

int SystemTray::execMenu(QMenu &menu, const QPoint &pos)
{
    return menuIdentifier(menu.exec(pos));
}

QPoint SystemTray::cursorPos() const
{
    return QCursor::pos();
}

QString tipText(const QString &versionText, const QString &copyright)
{
    return (AppInfo::Title + QLatin1Char(' ') + versionText + QStringLiteral(" - ") + copyright).left(MaxTipLength);
}

QString tipText()
{
    return tipText(AppInfo::versionText(), AppInfo::Copyright);
}

namespace {

// The menu's texts in the person's language; TextOpen and TextEnd are their Italian sources.
[[maybe_unused]] const char *const TranslatedTexts[] = {QT_TRANSLATE_NOOP("TrayIcon", "Apri il ricevitore"),
                                                        QT_TRANSLATE_NOOP("TrayIcon", "Fine programma")};

QString translated(const QString &source)
{
    return QCoreApplication::translate("TrayIcon", source.toUtf8().constData());
}

} // namespace

void createMenu(Tray &tray)
{
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("TrayMenu"));
    menu->addAction(translated(TextOpen))->setData(IdOpen);
    menu->addSeparator()->setData(IdSeparator);
    menu->addAction(translated(TextEnd))->setData(IdEnd);
    tray.setMenu(menu);
}

void addIcon(Tray &tray, const QIcon &icon)
{
    tray.add(icon, tipText());
}

void removeIcon(Tray &tray)
{
    tray.remove();
    tray.setMenu(nullptr);
}

int menuIdentifier(const QAction *action)
{
    if (!action)
        return 0;
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

void showMenu(Tray &tray, QWidget &mainWindow, const std::function<void()> &endProgram)
{
    QMenu *menu = tray.menu();
    if (!menu)
        return;
    switch (tray.execMenu(*menu, tray.cursorPos())) {
    case IdOpen:
        setWindowHidden(mainWindow, false);
        break;
    case IdEnd:
        if (endProgram)
            endProgram();
        break;
    default:
        break;
    }
}

void setWindowHidden(QWidget &mainWindow, bool hide)
{
    mainWindow.setWindowState(hide ? Qt::WindowMinimized : Qt::WindowNoState);
    mainWindow.setVisible(!hide);
    mainWindow.update();
}

} // namespace TrayIcon
