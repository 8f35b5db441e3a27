// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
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
// widget kept in a static could not promise. The menu is handed to the notification area, which
// shows it by the icon itself: a StatusNotifierItem host draws it from the menu exported over
// D-Bus, an XEmbed tray pops it up where the icon was clicked.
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

    // The popup menu, null until createMenu and after removeIcon.
    QMenu *menu() const { return m_menu; }
    // Takes menu in place of the current one and gives it to the icon. The old one is destroyed once
    // control is back in the event loop (the notification area may still be delivering its click).
    void setMenu(QMenu *menu);

signals:
    // Pointer activity on the icon.
    void iconEvent(TrayIcon::IconEvent event);
    // An entry of the popup menu was chosen: its identifier. Queued, like iconEvent: the command may
    // take the icon and its menu away, which must not happen under their own handlers.
    void menuCommand(int id);

protected:
    // The icon shows menu from now on (null: no menu).
    virtual void useMenu(QMenu *menu) = 0;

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

protected:
    void useMenu(QMenu *menu) override;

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

// Carries out a chosen entry of the popup menu: 70 shows the window and brings it to the front, 72
// runs endProgram, anything else does nothing.
void runMenuCommand(int id, QWidget &mainWindow, const std::function<void()> &endProgram);

// hide: minimised and invisible; otherwise normal and visible. Then repainted.
void setWindowHidden(QWidget &mainWindow, bool hide);

} // namespace TrayIcon
