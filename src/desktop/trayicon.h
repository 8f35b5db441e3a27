#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QSystemTrayIcon;
class QWidget;

// The notification-area icon, its popup menu and the start-with-the-session indicator.
namespace TrayIcon {

// Identifiers of the popup menu entries.
inline constexpr int IdOpen = 70;
inline constexpr int IdSeparator = 71;
inline constexpr int IdEnd = 72;

// What the pointer did on the icon.
enum class IconEvent {
    PointerMove,
    LeftPress,
    LeftDoubleClick,
    RightRelease,
    MiddlePress,
};

inline constexpr int MaxTipLength = 63;

inline const QString TextOpen = QStringLiteral("Apri il ricevitore");
inline const QString TextEnd = QStringLiteral("Fine programma");

// The icon as the program drives it. The real one is a QSystemTrayIcon; tests use a fake.
//
// The popup menu lives here too, beside the icon it belongs to, rather than in a program-wide
// variable: it then goes away with the tray object, while the application still exists, which a
// widget kept in a static could not promise.
class Tray : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Tray() override;

    // Puts the icon up; false (and nothing shown) when refused or when there is no notification area.
    // Adding while shown changes nothing and keeps the one icon.
    virtual bool add(const QIcon &icon, const QString &tip) = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;
    // Replaces the tool tip of the icon, shown or not.
    virtual void setTip(const QString &tip) = 0;
    // Shows the menu modally at pos (screen pixels) and returns the chosen identifier, 0 when dismissed.
    virtual int execMenu(QMenu &menu, const QPoint &pos) = 0;
    virtual QPoint cursorPos() const = 0;

    // The popup menu, null until createMenu and after removeIcon.
    QMenu *menu() const { return m_menu; }
    // Takes menu in place of the current one, which is destroyed once control is back in the event
    // loop (it may be the one whose exec is still on the stack).
    void setMenu(QMenu *menu);

signals:
    // Pointer activity on the icon.
    void iconEvent(TrayIcon::IconEvent event);

private:
    QPointer<QMenu> m_menu;
};

class SystemTray final : public Tray
{
    Q_OBJECT

public:
    explicit SystemTray(QObject *parent = nullptr);
    ~SystemTray() override;

    bool add(const QIcon &icon, const QString &tip) override;
    void remove() override;
    bool isShown() const override;
    void setTip(const QString &tip) override;
    int execMenu(QMenu &menu, const QPoint &pos) override;
    QPoint cursorPos() const override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// "Quorvantel Rolling Code", a blank, the version text, " - ", the copyright; cut to 63 characters.
QString tipText(const QString &versionText, const QString &copyright);
QString tipText();

// The popup menu: "Apri il ricevitore" (70), separator (71), "Fine programma" (72). A new one replaces
// the previous one.
void createMenu(Tray &tray);
void addIcon(Tray &tray, const QIcon &icon);
// Takes the icon away and destroys the popup menu.
void removeIcon(Tray &tray);

// The identifier an entry of the popup menu stands for (0 for anything else).
int menuIdentifier(const QAction *action);

// Shows the popup menu at the pointer; 70 shows the window, 72 runs endProgram.
void showMenu(Tray &tray, QWidget &mainWindow, const std::function<void()> &endProgram);

// hide: minimised and invisible; otherwise normal and visible. Then repainted.
void setWindowHidden(QWidget &mainWindow, bool hide);

} // namespace TrayIcon
