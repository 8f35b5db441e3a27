// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/autostart.h"
#include "desktop/trayicon.h"

#include "reception/commandsocket.h"
#include "settings/appinfo.h"
#include "support/fakes.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

using namespace TrayIcon;

namespace {

// Any non-null icon serves here: a plain 16 by 16 red square, made fresh on each call.
QIcon someIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void trayTipText_data();
    void trayTipText();

    void menuHoldsTheTwoCommands();
    void chooseMenuEntry_data();
    void chooseMenuEntry();
    void removalTakesTheMenuAway();
    void runningReceiverGivesItsMenuToTheIcon();

    void hideAndShowWindow();

    void autostartEntryPath_data();
    void autostartEntryPath();
    void sessionIndicator_data();
    void sessionIndicator();

    void secondStartUpLeavesOneIcon();
    void noNotificationAreaLeavesNoIcon();
    void menuFollowsTheLanguage();

private:
    // One temporary directory for the whole test object, shared by every test, so each test that
    // writes an autostart entry into it removes that entry again.
    QTemporaryDir m_config;
};

void TestTrayIcon::init()
{
    QVERIFY(m_config.isValid());
    // Run before each test, so that autostart lookups read the temporary directory's autostart
    // folder and never the real user configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestTrayIcon::trayTipText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("copyright");
    QTest::addColumn<QString>("expected");

    // The version is written as major, a point, then minor and revision side by side: 1, 0, 0
    // gives "1.00" and 1, 2, 15 gives "1.215".
    QTest::newRow("1.0.0") << 1 << 0 << 0 << AppInfo::Copyright
                           << QStringLiteral("Quorvantel Rolling Code 1.00 - ") + AppInfo::Copyright;
    QTest::newRow("1.2.15") << 1 << 2 << 15 << QStringLiteral("(C) Q")
                            << QStringLiteral("Quorvantel Rolling Code 1.215 - (C) Q");
    // 30 characters before the copyright; 33 more make 63, the rest is cut.
    const QString longCopyright = QStringLiteral("Copyright (C) 2026 Quorvantel Demonstration Works");
    QTest::newRow("cut at 63") << 1 << 0 << 0 << longCopyright
                               << (QStringLiteral("Quorvantel Rolling Code 1.00 - ") + longCopyright).left(63);
    // The prefix "Quorvantel Rolling Code 1.00 - " is 31 characters, so 32 more reach 63 exactly
    // and nothing is cut.
    QTest::newRow("exactly 63") << 1 << 0 << 0 << QString(32, QLatin1Char('x'))
                                << QStringLiteral("Quorvantel Rolling Code 1.00 - ") + QString(32, QLatin1Char('x'));
}

void TestTrayIcon::trayTipText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, copyright);
    QFETCH(QString, expected);

    const QString tip = tipText(AppInfo::versionText(major, minor, revision), copyright);
    QCOMPARE(tip, expected);
    // Holds for every row, including the one cut at 63.
    QVERIFY(tip.size() <= MaxTipLength);
}

void TestTrayIcon::menuHoldsTheTwoCommands()
{
    FakeTray tray;
    // The fake records the menu handed to it in givenMenu, so the test can check that the icon
    // holds the very menu the tray owns.
    createMenu(tray);
    QVERIFY(tray.menu());
    QCOMPARE(tray.givenMenu, tray.menu());
    const QList<QAction *> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Apri il ricevitore"));
    QCOMPARE(menuIdentifier(actions[0]), IdOpen);
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(menuIdentifier(actions[1]), IdSeparator);
    QCOMPARE(actions[2]->text(), QStringLiteral("Fine programma"));
    QCOMPARE(menuIdentifier(actions[2]), IdEnd);
    // A null action gives 0, so 0 stands for no entry at all.
    QCOMPARE(menuIdentifier(nullptr), 0);
}

void TestTrayIcon::chooseMenuEntry_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<int>("endCalls");

    QTest::newRow("open") << 0 << IdOpen << true << 0;
    // The separator still emits its identifier, but the command does nothing: the window stays
    // hidden and no end is asked for.
    QTest::newRow("separator") << 1 << IdSeparator << false << 0;
    QTest::newRow("end") << 2 << IdEnd << false << 1;
}

void TestTrayIcon::chooseMenuEntry()
{
    QFETCH(int, entry);
    QFETCH(int, command);
    QFETCH(bool, windowShown);
    QFETCH(int, endCalls);

    FakeTray tray;
    createMenu(tray);
    addIcon(tray, someIcon());
    QWidget window;
    // Started hidden, so that only the open command can make it visible.
    setWindowHidden(window, true);
    int ended = 0;
    // The lambda stands in for ending the program and only counts how many times it is asked to
    // run.
    connect(&tray, &Tray::menuCommand, &window, [&](int id) { runMenuCommand(id, window, [&ended] { ++ended; }); });
    QSignalSpy commands(&tray, &Tray::menuCommand);

    QVERIFY(tray.givenMenu);
    tray.givenMenu->actions().at(entry)->trigger();
    // Not under the menu's own handler: the command may take the menu away.
    QCOMPARE(commands.count(), 0);
    // The command is delivered once the event loop runs, which QTRY_COMPARE lets happen while it
    // waits.
    QTRY_COMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), command);
    QCOMPARE(window.isVisible(), windowShown);
    // Shown means also no longer minimized; otherwise the window keeps the minimized state
    // setWindowHidden gave it.
    QCOMPARE(window.isMinimized(), !windowShown);
    QCOMPARE(ended, endCalls);
}

void TestTrayIcon::removalTakesTheMenuAway()
{
    FakeTray tray;
    createMenu(tray);
    addIcon(tray, someIcon());
    // A QPointer, so the menu's destruction can be seen afterwards.
    QPointer<QMenu> menu = tray.menu();
    QCOMPARE(tray.givenMenu, menu.data());

    // Taking the icon away also takes the menu back from the tray.
    removeIcon(tray);
    QVERIFY(!tray.isShown());
    QVERIFY(!tray.menu());
    QCOMPARE(tray.givenMenu, nullptr);
    // The menu goes through deferred deletion; flushing those events here lets the pointer show it
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(menu.isNull());
}

void TestTrayIcon::runningReceiverGivesItsMenuToTheIcon()
{
    // Started with the session: the window waits hidden behind the icon.
    const QString entry = m_config.path() + QStringLiteral("/autostart/") +
                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                          QStringLiteral(".desktop");
    // The entry is named after the test executable, since that is the name the receiver looks for
    // under the autostart folder.
    QVERIFY(QDir().mkpath(QFileInfo(entry).path()));
    // Any non-blank Exec in the [Desktop Entry] group counts, as the sessionIndicator rows show.
    QVERIFY(writeWholeFile(entry, "[Desktop Entry]\nExec=quorvantel\n"));

    WindowFixture fixture;
    fixture.reset();
    fixture.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
    FakeTray &tray = *fixture.fakes->tray;
    QVERIFY(tray.isShown());
    QVERIFY(!fixture.window->isVisible());
    const QStringList expected{QStringLiteral("Apri il ricevitore"), QStringLiteral("-"),
                               QStringLiteral("Fine programma")};
    // The separator reads as "-" in the fake's list of menu texts.
    QCOMPARE(tray.menuTexts(), expected);

    // A right click is the notification area's to answer: the receiver draws no menu of its own.
    tray.sendEvent(IconEvent::RightRelease);
    // Leaves time for any popup to open before checking that none did.
    QTest::qWait(50);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(!fixture.window->isVisible());

    QVERIFY(tray.choose(QStringLiteral("Apri il ricevitore")));
    QTRY_VERIFY(fixture.window->isVisible());
    QCOMPARE(fixture.window->windowState(), Qt::WindowNoState);
    // Opening the window must not ask the program to end.
    QCOMPARE(fixture.fakes->endRequests, 0);

    QVERIFY(tray.choose(QStringLiteral("Fine programma")));
    QTRY_COMPARE(fixture.fakes->endRequests, 1);
    QVERIFY(!tray.isShown());
    // Ending removes the icon and takes the menu back from it.
    QCOMPARE(tray.givenMenu, nullptr);
    fixture.tearDown();
    // Removed so that later tests in the shared directory do not see the receiver as started with
    // the session.
    QFile::remove(entry);
}

void TestTrayIcon::hideAndShowWindow()
{
    QWidget window;
    // Shown first, so hiding has a visible window to act on.
    window.show();

    setWindowHidden(window, true);
    QVERIFY(!window.isVisible());
    // Hiding also minimizes the window.
    QVERIFY(window.isMinimized());

    setWindowHidden(window, false);
    // Showing undoes the minimizing as well, leaving the normal state.
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowState(), Qt::WindowNoState);

    // Showing an already shown window keeps it shown and normal.
    setWindowHidden(window, false);
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowState(), Qt::WindowNoState);
}

void TestTrayIcon::autostartEntryPath_data()
{
    // xdg is the value of XDG_CONFIG_HOME; the home directory is always /home/u.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected");

    QTest::newRow("variable set") << "Quorvantel"
                                  << "/cfg"
                                  << "/cfg/autostart/Quorvantel.desktop";
    QTest::newRow("variable unset") << "Quorvantel"
                                    << ""
                                    << "/home/u/.config/autostart/Quorvantel.desktop";
    // Only an absolute XDG_CONFIG_HOME is used; an empty or relative one falls back to .config in
    // the home directory.
    QTest::newRow("relative variable ignored") << "Quorvantel"
                                               << "cfg"
                                               << "/home/u/.config/autostart/Quorvantel.desktop";
    QTest::newRow("renamed executable") << "Ricevitore"
                                        << "/cfg"
                                        << "/cfg/autostart/Ricevitore.desktop";
    QTest::newRow("no name") << ""
                             << "/cfg"
                             << "";
    // A name holding a path, or "..", gives an empty path rather than one outside the autostart
    // folder.
    QTest::newRow("a path is no name") << "../../etc/passwd"
                                       << "/cfg"
                                       << "";
    QTest::newRow("parent") << ".."
                            << "/cfg"
                            << "";
}

void TestTrayIcon::autostartEntryPath()
{
    QFETCH(QString, name);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    QCOMPARE(TrayIcon::autostartEntryPath(name, xdg, QStringLiteral("/home/u")), expected);
}

void TestTrayIcon::sessionIndicator_data()
{
    QTest::addColumn<QString>("kind");
    // kind says what is put at the entry's place; content is written only for the kinds file,
    // unreadable and link.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");

    QTest::newRow("missing file") << "none" << QByteArray() << false;
    QTest::newRow("empty file") << "file" << QByteArray() << false;
    QTest::newRow("empty Exec") << "file" << QByteArray("[Desktop Entry]\nType=Application\nExec=\n") << false;
    QTest::newRow("blank Exec") << "file" << QByteArray("[Desktop Entry]\nExec=   \t\n") << false;
    // Exec must be present with a value other than blanks.
    QTest::newRow("no Exec") << "file" << QByteArray("[Desktop Entry]\nType=Application\nName=Q\n") << false;
    QTest::newRow("own command") << "file" << QByteArray("[Desktop Entry]\nType=Application\nExec=/opt/q/Quorvantel\n")
                                 << true;
    QTest::newRow("any other command") << "file" << QByteArray("[Desktop Entry]\nExec=/usr/bin/xclock -digital\n")
                                       << true;
    // Comment lines, CRLF line ends and blanks around the equals sign are all accepted.
    QTest::newRow("blanks around =, CRLF")
        << "file" << QByteArray("# made by hand\r\n[Desktop Entry]\r\nExec = q\r\n") << true;
    QTest::newRow("Exec only in another group")
        << "file" << QByteArray("[Desktop Entry]\nName=Q\n[Desktop Action x]\nExec=q\n") << false;
    QTest::newRow("Exec before any group") << "file" << QByteArray("Exec=q\n[Desktop Entry]\nName=Q\n") << false;
    // Exec is counted only inside the [Desktop Entry] group, and Exec[it] is a different key.
    QTest::newRow("localised key is another key") << "file" << QByteArray("[Desktop Entry]\nExec[it]=q\n") << false;
    QTest::newRow("binary garbage") << "file" << QByteArray("\xff\xfe\x00[Desktop Entry\x00\nExec\x01=\n", 28) << false;
    // Anything at the entry's place that cannot be read as a regular file gives false.
    QTest::newRow("unreadable file") << "unreadable" << QByteArray("[Desktop Entry]\nExec=q\n") << false;
    QTest::newRow("directory in its place") << "directory" << QByteArray() << false;
    QTest::newRow("FIFO in its place") << "fifo" << QByteArray() << false;
    QTest::newRow("dangling link") << "dangling" << QByteArray() << false;
    // A link is followed, and what counts is the content of the file it points to.
    QTest::newRow("link to an entry") << "link" << QByteArray("[Desktop Entry]\nExec=q\n") << true;
}

void TestTrayIcon::sessionIndicator()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);

    const QString dir = m_config.path() + QStringLiteral("/autostart");
    QVERIFY(QDir().mkpath(dir));
    const QString entry = dir + QStringLiteral("/Quorvantel.desktop");
    const QString elsewhere = m_config.path() + QStringLiteral("/elsewhere.desktop");
    QFile::remove(entry);
    // Clears what an earlier row left there, whether a file, a link or a directory.
    QDir(entry).removeRecursively();

    if (kind == QLatin1String("file")) {
        QVERIFY(writeWholeFile(entry, content));
    } else if (kind == QLatin1String("unreadable")) {
        QVERIFY(writeWholeFile(entry, content));
        // Takes every permission away, so the entry can no longer be read.
        QVERIFY(QFile::setPermissions(entry, QFileDevice::Permissions()));
        // A user who can still read it, such as the superuser, cannot test this row.
        if (QFile file(entry); file.open(QIODevice::ReadOnly))
            QSKIP("this user reads files whatever their permissions");
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(entry));
    } else if (kind == QLatin1String("fifo")) {
        // No process ever writes to this FIFO, so the check has to give false without reading it
        // to its end.
        QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    } else if (kind == QLatin1String("dangling")) {
        // The link points at a path that does not exist.
        QVERIFY(QFile::link(m_config.path() + QStringLiteral("/nothing-here"), entry));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeWholeFile(elsewhere, content));
        QVERIFY(QFile::link(elsewhere, entry));
    }

    QCOMPARE(startsWithSession(QStringLiteral("Quorvantel")), expected);
    // The entry of another executable never counts.
    QCOMPARE(startsWithSession(QStringLiteral("Ricevitore")), false);

    QFile::remove(entry);
    // Both removed so the next row starts from an empty autostart folder.
    QFile::remove(elsewhere);
}

void TestTrayIcon::secondStartUpLeavesOneIcon()
{
    FakeTray tray;
    createMenu(tray);
    addIcon(tray, someIcon());
    QPointer<QMenu> firstMenu = tray.menu();

    // A second start-up on the same tray: a new menu and another add.
    createMenu(tray);
    addIcon(tray, someIcon());

    // The second add was refused and the one icon stays.
    QCOMPARE(tray.adds, 2);
    QVERIFY(tray.isShown());
    // The tip is still the default one built by tipText().
    QCOMPARE(tray.tip, tipText());
    QVERIFY(tray.menu());
    // The menu is the new one, not the one from the first start-up.
    QVERIFY(tray.menu() != firstMenu);
    QCOMPARE(tray.menu()->actions().size(), 3);
    // The icon shows the new menu, taken before the old one goes.
    QCOMPARE(tray.givenMenu, tray.menu());
    // The replaced menu is destroyed once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(firstMenu.isNull());
}

void TestTrayIcon::noNotificationAreaLeavesNoIcon()
{
    // The offscreen platform has no notification area: the real icon is refused in silence.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    // The real tray, not the fake, so the platform's refusal is what gets tested.
    SystemTray tray;
    QVERIFY(!tray.add(someIcon(), tipText()));
    QVERIFY(!tray.isShown());
    createMenu(tray);
    addIcon(tray, someIcon());
    QVERIFY(!tray.isShown());
    // Taking away an icon that was never shown leaves nothing behind, menu included.
    removeIcon(tray);
    QVERIFY(!tray.isShown());
    QVERIFY(!tray.menu());
}

// The menu is made in the language of the translation installed, from the catalogue built into the
// window's library; without one it stays Italian.
void TestTrayIcon::menuFollowsTheLanguage()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/quorvantel_en.qm")));
    QVERIFY(QCoreApplication::installTranslator(&english));
    FakeTray tray;
    createMenu(tray);
    // Removed right after the menu is made: the English texts checked below are the ones fixed
    // when the menu was built.
    QCoreApplication::removeTranslator(&english);
    const QList<QAction *> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Open the receiver"));
    QCOMPARE(actions[2]->text(), QStringLiteral("Quit"));
    // The identifier does not depend on the language, so commands are still told apart by it
    // rather than by their text.
    QCOMPARE(menuIdentifier(actions[2]), IdEnd);
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
