// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The main window as a desktop user meets it: the keyboard, who takes the focus, and whether its
// fields, buttons, lines and icons are drawn whole in the desktop's font.

#include "desktop/appicons.h"
#include "desktop/commandbutton.h"
#include "desktop/services.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

class TestWindowDesktop : public QObject
{
    Q_OBJECT

private:
    WindowFixture m_fixture;

    void load()
    {
        m_fixture.loadWith("[Quorvantel]\nCHN1=/bin/true\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
    }
    ReceiverWindow &window() { return *m_fixture.window; }
    template <typename T> T *control(const char *name) { return m_fixture.control<T>(QString::fromLatin1(name)); }

    void showActive()
    {
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }

    // Answers the next message box by its access key and reports what its buttons read.
    QStringList answerNextBoxWith(int key)
    {
        auto texts = std::make_shared<QStringList>();
        // Polls until the box is up; gives up (Escape through the window system) after a while.
        auto *poll = new QTimer(this);
        auto tries = std::make_shared<int>(0);
        connect(poll, &QTimer::timeout, this, [poll, texts, tries, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow()) {
                if (++*tries > 200)
                    poll->deleteLater();
                return;
            }
            poll->stop();
            poll->deleteLater();
            for (QAbstractButton *b : box->buttons())
                texts->append(b->text());
            QTest::keyClick(box->windowHandle(), Qt::Key(key), Qt::AltModifier); // through the window system, as typed
            // A button pressed by its access key clicks once its pressed look has shown.
            QPointer<QMessageBox> alive(box);
            (void)QTest::qWaitFor([&alive] { return !alive || !alive->isVisible(); }, 2000);
            if (alive && alive->isVisible())
                alive->done(-1); // the access key did nothing: end the box, the test fails on the answer // the access
                                 // key did nothing: end the box, the test fails on the answer
        });
        poll->start(10);
        const Messages::Answer answer =
            showMessageBox(QStringLiteral("Domanda ?"), QStringLiteral("Titolo"), Messages::Style::QuestionYesNo);
        texts->append(QString::number(int(answer)));
        return *texts;
    }

    QFont m_desktopFont;

private slots:
    void initTestCase() { m_desktopFont = QApplication::font(); }
    void init() { m_fixture.reset(); }
    void cleanup()
    {
        QApplication::setFont(m_desktopFont);
        m_fixture.tearDown();
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        load();
        showActive();
        auto *runFirst = control<QPushButton>("Cmd_Esegui(0)");
        QSignalSpy clicks(runFirst, &QPushButton::clicked);
        runFirst->setFocus(Qt::TabFocusReason);
        QTest::keyClick(runFirst, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(clicks.count(), 1);
        QCOMPARE(m_fixture.fakes->starter->started.size(), 1); // the channel program really ran

        // On the second tab too, and with Enter held down only once.
        m_fixture.control<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(1);
        auto *selectAll = control<QPushButton>("Cmd_SelezionaTutto");
        selectAll->setFocus(Qt::TabFocusReason);
        QTest::keyClick(selectAll, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(m_fixture.list()->item(127)->checkState(), Qt::Checked);
    }

    // Keys typed through the window system, as a person types them: the window's own shortcuts must
    // not take Ctrl+A, Ctrl+V or Ctrl+Z from the port field.
    void portFieldTakesItsShortcutsFromTheKeyboard()
    {
        load();
        m_fixture.menu(QStringLiteral("MenuConfigura"))->trigger(); // answered Yes
        showActive();
        QWindow *typed = window().windowHandle();
        auto *port = m_fixture.field(QStringLiteral("Txt_Porta"));
        QVERIFY(port->isEnabled());
        port->setText(QStringLiteral("100"));
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, port->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), port);

        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        for (const Qt::Key key : {Qt::Key_5, Qt::Key_0, Qt::Key_0, Qt::Key_1})
            QTest::keyClick(typed, key);
        QCOMPARE(port->text(), QStringLiteral("5001"));

        QApplication::clipboard()->setText(QStringLiteral("50a01"));
        QTest::keyClick(typed, Qt::Key_End);
        QTest::keyClick(typed, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(port->text(), QStringLiteral("50015001"));
        QTest::keyClick(typed, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(port->text(), QStringLiteral("5001"));
        QTest::keyClick(typed, Qt::Key_X);
        QCOMPARE(port->text(), QStringLiteral("5001"));
    }

    void messageBoxesAnswerByAccessKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Messages::Answer::Yes);
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Messages::Answer::No);
    }

    void messageBoxesAnswerByAccessKey()
    {
        QFETCH(int, key);
        QFETCH(int, answer);
        const QStringList seen = answerNextBoxWith(key);
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.contains(QStringLiteral("&Sì")));
        QVERIFY(seen.contains(QStringLiteral("&No")));
        QCOMPARE(seen.last(), QString::number(answer));
    }

    void valueFieldsReadTheirTextToScreenReaders()
    {
        load();
        struct Expected {
            const char *field;
            const char *caption;
            const char *toolTip;
        };
        for (const Expected &e : {Expected{"Lab_IP(2)", "Host:", "Nome del computer"},
                                  Expected{"Lab_IP(0)", "Indirizzo IP privato:", "Indirizzo IP privato"},
                                  Expected{"Lab_IP(1)", "Indirizzo IP pubblico:", "Indirizzo IP pubblico (internet)"},
                                  Expected{"Lab_Dati", "Frame in arrivo:", "Codice arrivato dal telecomando"}}) {
            auto *label = control<QLabel>(e.field);
            label->setText(QStringLiteral("Richiesta errata"));
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Richiesta errata"));
            QCOMPARE(accessible->text(QAccessible::Description), QString::fromUtf8(e.toolTip));
            const auto captions = accessible->relations(QAccessible::Label);
            QCOMPARE(captions.size(), 1);
            QCOMPARE(captions.first().first->text(QAccessible::Name), QString::fromUtf8(e.caption));
            // Selectable, to be copied, but never on the Tab path.
            QCOMPARE(label->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            QVERIFY(!(label->focusPolicy() & Qt::TabFocus));
            // An empty field still says what it is.
            label->clear();
            QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8(e.caption));
        }
    }

    void startsWithVisibleFocusOnTheTabStrip()
    {
        load();
        showActive();
        auto *tabs = m_fixture.control<QTabWidget>(QStringLiteral("SSTab"));
        QCOMPARE(QApplication::focusWidget(), tabs->tabBar());
        QVERIFY(window().testAttribute(Qt::WA_KeyboardFocusChange));
        // The focus is drawn: the strip looks different once the focus mark is taken away.
        const QImage withMark = tabs->tabBar()->grab().toImage();
        window().setAttribute(Qt::WA_KeyboardFocusChange, false);
        QCOMPARE_NE(tabs->tabBar()->grab().toImage(), withMark);
    }

    void pointerMovementActivatesOnlyAnActiveReceiver()
    {
        load();
        showActive();
        auto *surface = window().centralWidget();

        // Another program takes the keyboard: here a window that is activated and then goes away,
        // leaving no window of the receiver active.
        {
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        }
        QTRY_COMPARE(QApplication::activeWindow(), nullptr);
        for (int x : {5, 100, 300})
            QTest::mouseMove(surface, QPoint(x, 4));
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), nullptr);

        // The icon still brings it forward.
        m_fixture.fakes->tray->sendEvent(TrayIcon::IconEvent::LeftPress);
        QTRY_COMPARE(QApplication::activeWindow(), &window());

        // While another window of the receiver is active, the pointer brings the main window back.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::mouseMove(surface, QPoint(50, 4));
        QTRY_COMPARE(QApplication::activeWindow(), &window());
    }

    void fieldsAndCaptionsWholeInTheDesktopFont_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("desktop font") << 0;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("16 pt") << 16;
    }

    void fieldsAndCaptionsWholeInTheDesktopFont()
    {
        QFETCH(int, pointSize);
        if (pointSize > 0) {
            QFont font = QApplication::font();
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
        load();
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        const QWidget *client = window().centralWidget();
        for (QWidget *widget : window().findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            const bool field = qobject_cast<QLineEdit *>(widget) || qobject_cast<QPushButton *>(widget) ||
                               (qobject_cast<QLabel *>(widget) && name.startsWith(QLatin1String("Lab_")));
            if (!field || name.isEmpty())
                continue;
            QVERIFY2(widget->height() >= widget->sizeHint().height(), qPrintable(name));
            // Inside the window.
            const QRect inClient(widget->mapTo(client, QPoint(0, 0)), widget->size());
            QVERIFY2(client->rect().contains(inClient), qPrintable(name));

            QString text;
            QRect room;
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                text = label->text();
                room = label->contentsRect().adjusted(label->indent() > 0 ? label->indent() : 0, 0, 0, 0);
            } else if (auto *wrapping = qobject_cast<CommandButton *>(widget); wrapping && wrapping->wrapsText()) {
                // May break onto lines, but every line whole.
                const QRect needed =
                    wrapping->fontMetrics().boundingRect(wrapping->captionRect(), Qt::TextWordWrap, wrapping->text());
                QVERIFY2(wrapping->captionRect().contains(needed), qPrintable(name));
                continue;
            } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
                text = button->text();
                QStyleOptionButton option;
                option.initFrom(button);
                room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            }
            if (!text.isEmpty())
                QVERIFY2(widget->fontMetrics().horizontalAdvance(text) <= room.width(), qPrintable(name));
        }
    }

    void resetButtonKeepsItsWidthAndBreaksItsCaption()
    {
        load();
        auto *reset = control<CommandButton>("Cmd_ResetTelecomandi");
        QVERIFY(reset->wrapsText());
        QCOMPARE(reset->text(), QStringLiteral("Inizializza Telecomandi"));
        QCOMPARE(reset->accessibleName(), QStringLiteral("Inizializza Telecomandi"));
        // 1815 and 3375 twips, grown only by as much as the whole window grows with the font.
        const double scale = window().centralWidget()->width() / 416.0;
        for (const char *name : {"Cmd_SelezionaTutto", "Cmd_Salva", "Cmd_ResetTelecomandi"})
            QVERIFY(qAbs(control<QPushButton>(name)->width() - 1815 / 15.0 * scale) <= 1);
        const QListWidget *list = m_fixture.list();
        QVERIFY(list->geometry().right() < reset->geometry().left());
        QVERIFY(qAbs(list->width() - 3375 / 15.0 * scale) <= 1);
        // And the caption really is on two lines.
        QVERIFY(reset->fontMetrics().horizontalAdvance(reset->text()) > reset->captionRect().width());
    }

    void separatorsShowBothLines()
    {
        load();
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        for (const char *names : {"Lin_Ric(0)", "Lin_Ric(3)"}) {
            auto *line = control<QFrame>(names);
            QVERIFY(m_fixture.control<QFrame>(QStringLiteral("Lin_Ric(%1)").arg(names[8] == '0' ? 1 : 2)));
            // What is on the screen there, background included.
            QWidget *page = line->parentWidget();
            const QImage image = page->grab(line->geometry().adjusted(0, -2, 0, 2)).toImage();
            const int x = image.width() / 2;
            const int background = qGray(image.pixel(x, 0));
            int darkRow = -1;
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < background - 60) {
                    darkRow = y;
                    break;
                }
            QVERIFY2(darkRow >= 0 && darkRow + 1 < image.height(), names);
            QVERIFY2(qGray(image.pixel(x, darkRow + 1)) > background, names);
        }
        QVERIFY(m_fixture.control<QFrame>(QStringLiteral("Lin_Cod(0)")));
        QVERIFY(m_fixture.control<QFrame>(QStringLiteral("Lin_Cod(1)")));
    }

    void neighbouringCheckBoxesDoNotTouch()
    {
        load();
        window().show();
        m_fixture.control<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QListWidget *list = m_fixture.list();
        const QRect first = list->visualItemRect(list->item(0));
        const QRect second = list->visualItemRect(list->item(1));
        QVERIFY2(second.top() - first.bottom() >= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(first.bottom()).arg(second.top())));
    }

    void trayIconIsSquareWithALightOutline_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("22") << 22;
        QTest::newRow("24") << 24;
    }

    void trayIconIsSquareWithALightOutline()
    {
        QFETCH(int, size);
        const QImage image = AppIcons::tray().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        // Opaque across most of the width and the whole height: it fills the panel's slot.
        int left = size, right = -1, top = size, bottom = -1;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY(right - left + 1 >= size * 3 / 4);
        QVERIFY(bottom - top + 1 >= size - 2);
        // Light at its outer edge (dark panels), dark inside (light panels).
        const int middle = size / 2;
        QVERIFY(qGray(image.pixel(left, middle)) > 180);
        QVERIFY(qGray(image.pixel(middle, top)) > 180);
        QVERIFY(qGray(image.pixel(left + size / 8 + 1, middle)) < 80);
        // Red above yellow above green.
        const QColor red = image.pixelColor(middle, size / 4);
        const QColor yellow = image.pixelColor(middle, middle);
        const QColor green = image.pixelColor(middle, size - 1 - size / 4);
        QVERIFY(red.red() > 200 && red.green() < 100);
        QVERIFY(yellow.red() > 200 && yellow.green() > 150);
        QVERIFY(green.green() > 150 && green.red() < 100);
        // Used for the notification area only; the windows keep the tall light.
        QVERIFY(AppIcons::tray().pixmap(size).toImage() != AppIcons::window().pixmap(size).toImage());
    }
};

QTEST_MAIN(TestWindowDesktop)
#include "tst_window_desktop.moc"
