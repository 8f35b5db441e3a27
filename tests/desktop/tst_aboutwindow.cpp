// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/aboutwindow.h"

#include "settings/appinfo.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Stands in for the main window: a plain window with one button that must not react while the
// information window is shown.
struct MainWindow {
    QWidget window;
    // Owned by the window as a child, so it is destroyed together with it.
    QPushButton *button = new QPushButton(QStringLiteral("Prova"), &window);

    MainWindow()
    {
        window.setWindowTitle(QStringLiteral("Quorvantel"));
        window.resize(300, 200);
        button->setGeometry(10, 10, 100, 30);
    }
};

// What the main window's menu command does.
void openAbout(QWidget &mainWindow, AboutWindow &about)
{
    // Disables the main window before showing; the information window is expected to enable it
    // again whenever it hides.
    mainWindow.setEnabled(false);
    about.show();
}

// Gradients land a unit or two off the stop colours.
bool near(const QColor &a, const QColor &b)
{
    // Each colour channel may differ by up to 3; alpha is not compared.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

template <typename T> T *child(const AboutWindow &about, const char *name)
{
    // Looks a child up by object name and gives nullptr when the name is absent; callers that
    // dereference the result directly rely on the name existing.
    return about.findChild<T *>(QLatin1String(name));
}

} // namespace

class TestAboutWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowAsLaidOut();
    void openingDisablesMainWindow();
    void hidingGivesMainWindowBack_data();
    void hidingGivesMainWindowBack();
    void secondOpeningKeepsTexts();
    void opensCentredThenStaysPut();
    void addressUnderlinesOnHover();
    void addressClickOpensMail();

public slots:
    // A public slot because QDesktopServices calls the handler by its name.
    void openedUrl(const QUrl &url) { m_openedUrls.append(url); }

private:
    QList<QUrl> m_openedUrls;
};

void TestAboutWindow::windowAsLaidOut()
{
    MainWindow main;
    // The main window is passed in, yet the window must stay top level: parentWidget is checked to
    // be null below.
    AboutWindow about(&main.window);

    QCOMPARE(about.windowTitle(), QStringLiteral("Informazioni su..."));
    QCOMPARE(about.size(), QSize(413, 219));
    // Equal minimum and maximum sizes make the window's size fixed.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.windowType(), Qt::Tool);
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!about.parentWidget());

    // Before the first showing the texts are the placeholders.
    QCOMPARE(child<QLabel>(about, "lblVersion")->text(), QStringLiteral("Versione X.XX"));
    QCOMPARE(child<QLabel>(about, "Lab_Warning")->text(), QStringLiteral("Warning...."));
    QCOMPARE(child<QLabel>(about, "Lab_EMail")->text(), AppInfo::ContactEMail);
    QVERIFY(child<QFrame>(about, "Line1(0)"));
    QVERIFY(child<QFrame>(about, "Line1(1)"));
    QVERIFY(child<QWidget>(about, "Img_EMail"));

    auto *ok = child<QPushButton>(about, "cmdOK");
    QVERIFY(ok && ok->isDefault());
    // Only the button takes the keyboard focus.
    for (const QWidget *widget : about.findChildren<QWidget *>())
        QCOMPARE(widget->focusPolicy() == Qt::NoFocus, widget != ok);
    // Every control has a name for screen readers; a label's is the text it shows.
    // (Title and copyright are set by the first showing.)
    about.load();
    for (QWidget *widget : about.findChildren<QWidget *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        // The object name in the failure message identifies which widget lacks a name.
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        // Labels with empty text skip this comparison, but they still need the non-empty name
        // checked just above.
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
            QCOMPARE(accessible->text(QAccessible::Name), label->text());
    }
    // The version label's description is the bare word, without the number.
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QLabel>(about, "lblVersion"))->text(QAccessible::Description),
             QStringLiteral("Versione"));

    // Blue banner, orange band along the bottom, fading out at both ends.
    const QImage banner = AboutWindow::bannerPixmap().toImage();
    // The banner is as wide as the window.
    QCOMPARE(banner.size(), QSize(413, 77));
    // In the middle column x=206, rows 0 to 71 are blue and rows 72 to 76 are the orange band.
    QCOMPARE(banner.pixelColor(206, 30), QColor(98, 134, 225));
    QCOMPARE(banner.pixelColor(206, 71), QColor(98, 134, 225));
    QCOMPARE(banner.pixelColor(206, 72), QColor(247, 150, 55));
    QCOMPARE(banner.pixelColor(206, 76), QColor(247, 150, 55));
    // At both edges the band has faded almost fully to the blue; at x=60 the red lies strictly
    // between the two stop values, so that point is partway through the fade.
    QVERIFY(near(banner.pixelColor(0, 74), QColor(98, 134, 225)));
    QVERIFY(near(banner.pixelColor(412, 74), QColor(98, 134, 225)));
    QVERIFY(banner.pixelColor(60, 74).red() > 98 && banner.pixelColor(60, 74).red() < 247);
}

void TestAboutWindow::openingDisablesMainWindow()
{
    MainWindow main;
    main.window.show();
    // Waits until the main window is active, so that activation moving to the information window
    // can be observed.
    QVERIFY(QTest::qWaitForWindowActive(&main.window));
    AboutWindow about(&main.window);

    openAbout(main.window, about);
    QVERIFY(about.isVisible());
    QVERIFY(!main.window.isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(&about));
    // On opening, the keyboard focus lands on cmdOK.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(about, "cmdOK"));

    // The main window does not react to the mouse meanwhile.
    QSignalSpy clicks(main.button, &QPushButton::clicked);
    // A click on a widget inside a disabled window produces no clicked signal.
    QTest::mouseClick(main.button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);

    QCOMPARE(child<QLabel>(about, "lblVersion")->text(), QStringLiteral("Versione ") + AppInfo::versionText());
    QCOMPARE(child<QLabel>(about, "lblProductName")->text(), QStringLiteral("Quorvantel Rolling Code"));
    QCOMPARE(child<QLabel>(about, "Lab_copy")->text(), AppInfo::Copyright);
    // Longer than 40 characters, so the "Warning...." placeholder has been replaced by the first
    // showing.
    QVERIFY(child<QLabel>(about, "Lab_Warning")->text().size() > 40);
}

void TestAboutWindow::hidingGivesMainWindowBack_data()
{
    QTest::addColumn<QString>("how");
    // Every way of hiding the window must enable the main window again, in each of two rounds.
    QTest::newRow("OK") << "ok";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Return") << "return";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close request") << "close";
}

void TestAboutWindow::hidingGivesMainWindowBack()
{
    QFETCH(QString, how);

    MainWindow main;
    main.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&main.window));
    // Kept on the heap and watched by a QPointer, so if any way of hiding deleted the window,
    // alive would become null and the check below would fail.
    auto about = std::make_unique<AboutWindow>(&main.window);
    QPointer<AboutWindow> alive = about.get();

    // Twice: the second showing must behave as the first.
    for (int round = 0; round < 2; ++round) {
        openAbout(main.window, *about);
        QVERIFY(QTest::qWaitForWindowActive(about.get()));
        // Keys go to whatever widget holds the focus when the window opens.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);

        // For the close request, close() returns false because the window refuses the close event,
        // yet afterwards it must be hidden just as with the other ways.
        if (how == QLatin1String("ok"))
            QTest::mouseClick(child<QPushButton>(*about, "cmdOK"), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(focus, Qt::Key_Enter);
        else if (how == QLatin1String("return"))
            QTest::keyClick(focus, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(focus, Qt::Key_Escape);
        else
            QVERIFY(!about->close());

        QVERIFY(alive);
        QVERIFY(!about->isVisible());
        QVERIFY(main.window.isEnabled());
        // The main window must become the active window again.
        QVERIFY(QTest::qWaitForWindowActive(&main.window));
    }
}

void TestAboutWindow::secondOpeningKeepsTexts()
{
    MainWindow main;
    main.window.show();
    AboutWindow about(&main.window);

    openAbout(main.window, about);
    auto *version = child<QLabel>(about, "lblVersion");
    auto *warning = child<QLabel>(about, "Lab_Warning");
    // Kept so it can be compared after the second showing.
    const QString notice = warning->text();
    QCOMPARE(version->text(), QStringLiteral("Versione ") + AppInfo::versionText());
    // Each showing is ended with confirm() before the next openAbout.
    about.confirm();

    // Texts changed while hidden stay: the second showing sets nothing.
    version->setText(QStringLiteral("Versione 9.99"));
    openAbout(main.window, about);
    // The changed text survives, so only the first showing fills in the labels.
    QCOMPARE(version->text(), QStringLiteral("Versione 9.99"));
    QCOMPARE(warning->text(), notice);
    about.confirm();
}

void TestAboutWindow::opensCentredThenStaysPut()
{
    MainWindow main;
    // Placed far from the screen's centre, so centring on the screen can be told apart from
    // centring on the main window.
    main.window.move(5, 5);
    main.window.show();
    AboutWindow about(&main.window);

    openAbout(main.window, about);
    // The available geometry leaves out areas such as task bars; the 40-pixel allowance covers the
    // window frame.
    const QPoint centre = main.window.screen()->availableGeometry().center();
    // Within the width of a window frame of the middle of the screen (the main window is far off).
    QVERIFY((about.geometry().center() - centre).manhattanLength() <= 40);
    about.confirm();

    // Moved while hidden; the second showing must keep that position and not centre the window
    // again.
    about.move(40, 60);
    openAbout(main.window, about);
    QCOMPARE(about.pos(), QPoint(40, 60));
    about.confirm();
}

void TestAboutWindow::addressUnderlinesOnHover()
{
    MainWindow main;
    main.window.show();
    AboutWindow about(&main.window);
    openAbout(main.window, about);
    // Exposed first, so that mouse moves produce enter and leave events.
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    auto *address = child<QLabel>(about, "Lab_EMail");
    auto *hotArea = child<QWidget>(about, "Img_EMail");
    auto *ok = child<QPushButton>(about, "cmdOK");
    QVERIFY(!address->font().underline());

    // Entering the address turns the underline on.
    QTest::mouseMove(address, address->rect().center());
    QVERIFY(address->font().underline());

    // Leaving the address anywhere but over the hot area keeps the underline.
    QTest::mouseMove(ok, ok->rect().center());
    // Leaving towards the OK button does not remove the underline; only the hot area does that.
    QVERIFY(address->font().underline());

    // The point (2,2) in the hot area's corner lies over the hot area and not over the address.
    QTest::mouseMove(hotArea, QPoint(2, 2));
    QVERIFY(!address->font().underline());

    // The state survives hiding and showing again.
    QTest::mouseMove(address, address->rect().center());
    // Hidden while underlined; the next showing must keep that state.
    about.confirm();
    openAbout(main.window, about);
    QVERIFY(address->font().underline());
    about.confirm();
}

void TestAboutWindow::addressClickOpensMail()
{
    // mailto links are routed to openedUrl, so a click records the link and no mail program opens.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openedUrl");
    MainWindow main;
    main.window.show();
    AboutWindow about(&main.window);
    openAbout(main.window, about);

    auto *address = child<QLabel>(about, "Lab_EMail");
    QTest::mouseClick(address, Qt::LeftButton, {}, address->rect().center());
    // Exactly one link is recorded, built as "mailto:" followed by the contact address.
    QCOMPARE(m_openedUrls, QList<QUrl>({QUrl(QStringLiteral("mailto:") + AppInfo::ContactEMail)}));

    // The hot area around it opens nothing.
    QTest::mouseClick(child<QWidget>(about, "Img_EMail"), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(m_openedUrls.size(), 1);
    // Removes the handler set at the start of this function.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    about.confirm();
}

// A full widget application is needed for the windows.
QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
