// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Configuring the receiver from its window: the configuration state, the save with its port
// correction, and the keyboard rules of the input fields.

#include "frame/commandframe.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

} // namespace

class TestConfiguration : public QObject
{
    Q_OBJECT

private:
    WindowFixture f;

    // The Yes answer is queued before the menu is triggered, so the confirmation question is
    // answered without showing a dialog.
    void configure()
    {
        f.fakes->messages.answers = {Messages::Answer::Yes};
        f.menu(QStringLiteral("MenuConfigura"))->trigger();
    }

    // Shown and active, so focus moves can be observed.
    void showWindow()
    {
        // Shown and activated, then waited for until exposed; before that, focus moves would not
        // take effect.
        f.window->show();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(f.window));
    }

private slots:
    void init() { f.reset(); }
    void cleanup() { f.tearDown(); }

    void configureAnsweredNoKeepsListening()
    {
        const quint16 port = freeLoopbackPort();
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) + "\n");
        // Answering No shows the question once and changes nothing: the socket keeps listening,
        // the port field stays locked and the configure command stays enabled.
        f.fakes->messages.answers = {Messages::Answer::No};
        f.menu(QStringLiteral("MenuConfigura"))->trigger();

        QCOMPARE(f.fakes->messages.shown.size(), 1);
        QCOMPARE(f.fakes->messages.shown[0].text,
                 QStringLiteral("Attivare la procedura di configurazione del ricevitore ?"));
        QCOMPARE(f.fakes->messages.shown[0].title, QStringLiteral("Configurazione del ricevitore"));
        QCOMPARE(f.fakes->messages.shown[0].style, Messages::Style::QuestionYesNo);
        QCOMPARE(f.receiver().socket().state(), CommandSocket::State::Listening);
        QVERIFY(!f.field(QStringLiteral("Txt_Porta"))->isEnabled());
        QVERIFY(f.menu(QStringLiteral("MenuConfigura"))->isEnabled());
    }

    void configureClosesTheSocketAndUnlocksTheFields()
    {
        const quint16 port = freeLoopbackPort();
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) + "\n");
        auto client = f.connectClient(port);
        QVERIFY(client);
        // The receiver accepts the connection in the event loop, so the state is polled.
        QTRY_COMPARE(f.receiver().socket().state(), CommandSocket::State::Connected);

        configure();
        // The socket is already closed when configure returns; the client only notices this later,
        // hence the polling on the next line.
        QCOMPARE(f.receiver().socket().state(), CommandSocket::State::Closed);
        QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
        // A new connection fails because nothing is listening.
        QVERIFY(!f.connectClient(port)); // nobody listens in the configuration state

        // In the configuration state, the port, channel, receiver number and sound fields unlock,
        // the four Cmd_Esegui buttons are disabled, the reset button is shown, and only the save
        // command stays enabled among the three menu commands checked.
        for (const char *name : {"Txt_Porta", "Txt_Chn(0)", "Txt_Chn(3)", "Txt_NumeroD", "Txt_Suono"})
            QVERIFY2(f.field(QString::fromLatin1(name))->isEnabled(), name);
        for (int n = 0; n < 4; ++n)
            QVERIFY(!f.control<QPushButton>(QStringLiteral("Cmd_Esegui(%1)").arg(n))->isEnabled());
        QVERIFY(!f.control<QPushButton>(QStringLiteral("Cmd_ResetTelecomandi"))->isHidden());
        QVERIFY(!f.menu(QStringLiteral("MenuRiconnetti"))->isEnabled());
        QVERIFY(!f.menu(QStringLiteral("MenuConfigura"))->isEnabled());
        QVERIFY(f.menu(QStringLiteral("MenuSalvaConf"))->isEnabled());
    }

    void saveCorrectsThePort_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Empty or non-numeric text is stored as 100, anything above 65535 as 65535, and zero or
        // negative numbers as 1; blanks around a valid number are left in the file.
        QTest::newRow("empty") << ""
                               << "100";
        QTest::newRow("not a number") << "abc"
                                      << "100";
        QTest::newRow("above the range") << "70000"
                                         << "65535";
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("negative") << "-5"
                                  << "1";
        QTest::newRow("blanks kept as typed") << " 4000 "
                                              << " 4000 ";
    }

    void saveCorrectsThePort()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        configure();
        f.field(QStringLiteral("Txt_Porta"))->setText(typed);
        f.menu(QStringLiteral("MenuSalvaConf"))->trigger();
        // The value read back is compared trimmed, while the raw line in the file must keep the
        // blanks exactly as typed, for example "Porta= 4000 ".
        QCOMPARE(f.setting(ReceiverKeys::SectionReceiver, QStringLiteral("Porta")), stored.trimmed());
        QVERIFY(readWholeFile(f.ini).contains("Porta=" + stored.toUtf8() + "\n"));
        // After the save the field shows the trimmed value.
        QCOMPARE(f.field(QStringLiteral("Txt_Porta"))->text(), stored.trimmed());
    }

    // Reconfigured while running: the old port goes quiet, the new one serves the new program.
    void saveServesTheNewConfiguration()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("nuovo.marker"));
        const quint16 oldPort = freeLoopbackPort();
        // Written by hand so the file starts with ID_Dis=9 and remote 3 enabled.
        QFile::remove(f.ini);
        {
            QFile file(f.ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Quorvantel]\nPorta=" + QByteArray::number(oldPort) + "\nID_Dis=9\n[Telecomandi]\n003=1\n");
        }
        Services services = f.fakes->make();
        // A real detached starter, so the saved channel command actually runs and creates the
        // marker file.
        services.processStarter = std::make_shared<ChannelActions::DetachedProcessStarter>();
        f.load(services);
        // Checked only in the list, never stored, so the save drops it: it ends up unchecked while
        // item 2 stays checked.
        f.list()->item(4)->setCheckState(Qt::Checked); // not stored: the save gives it up

        configure();
        // Listening on port 0 lets the system choose a free port; closing right away leaves it
        // free for the receiver to bind.
        QTcpServer holder; // a port that is free now
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        const quint16 newPort = holder.serverPort();
        holder.close();
        f.field(QStringLiteral("Txt_Porta"))->setText(QString::number(newPort));
        // Blanks around the command are kept in the file, the field shows the text trimmed, and
        // the command still runs.
        f.field(QStringLiteral("Txt_Chn(2)"))->setText(QStringLiteral("  touch ") + marker + QStringLiteral("  "));
        // Changes the receiver number from 9 to 1, which becomes ID_Dis=1 in the file.
        f.field(QStringLiteral("Txt_NumeroD"))->setText(QStringLiteral("1"));
        f.field(QStringLiteral("Txt_Suono"))->setText(QStringLiteral("campanello.wav"));
        f.menu(QStringLiteral("MenuSalvaConf"))->trigger();

        QCOMPARE(f.fakes->messages.shown.last().text,
                 QStringLiteral("La configurazione del ricevitore è stata salvata ed il ricevitore è attivo con le "
                                "nuove impostazioni."));
        QCOMPARE(f.fakes->messages.shown.last().title, QStringLiteral("Salvataggio delle impostazioni"));
        QCOMPARE(f.fakes->socketLayer->startups, 4); // the save looked the addresses up again
        QCOMPARE(f.fakes->messages.shown.last().style, Messages::Style::InformationOk);
        QVERIFY(readWholeFile(f.ini).contains(QStringLiteral("CHN3=  touch %1  \n").arg(marker).toUtf8()));
        QCOMPARE(f.setting(ReceiverKeys::SectionReceiver, QStringLiteral("ID_Dis")), QStringLiteral("1"));
        QCOMPARE(f.setting(ReceiverKeys::SectionReceiver, QStringLiteral("Suono")), QStringLiteral("campanello.wav"));
        QCOMPARE(f.field(QStringLiteral("Txt_Chn(2)"))->text(), QStringLiteral("touch ") + marker);
        QVERIFY(!f.field(QStringLiteral("Txt_Chn(2)"))->isEnabled());
        QVERIFY(f.control<QPushButton>(QStringLiteral("Cmd_ResetTelecomandi"))->isHidden());
        QCOMPARE(f.list()->item(4)->checkState(), Qt::Unchecked);
        QCOMPARE(f.list()->item(2)->checkState(), Qt::Checked);

        // The old port must refuse connections, and the new one must accept the known frame and
        // start channel 3's command.
        QVERIFY(!f.connectClient(oldPort));
        auto client = f.connectClient(newPort);
        QVERIFY(client);
        QVERIFY(f.sendAndJudge(*client, KnownFrames::Remote3Channel2At1015));
        // Empty arrival text means the frame was accepted.
        QCOMPARE(f.datiText(), QString());
        // The command runs detached, so the marker may appear some time later; up to ten seconds
        // are allowed.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
        // The accepted frame stores 2 as remote 3's rolling code.
        QCOMPARE(f.setting(ReceiverKeys::SectionRollingCode, QStringLiteral("003")), QStringLiteral("2"));
    }

    // The save says whether the saved port listens; the label beside the port and the tray's tool
    // tip say the same, with the system's reason while it does not.
    void saveTellsWhetherThePortListens()
    {
        // Listening on all addresses at a system-chosen port, so the receiver cannot bind that
        // port.
        QTcpServer holder; // the port another program holds
        QVERIFY(holder.listen(QHostAddress::Any, 0));
        const quint16 taken = holder.serverPort();
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        auto *label = f.control<QLabel>(QStringLiteral("Lab_Ascolto"));
        QCOMPARE(label->text(), QStringLiteral("In ascolto"));
        // In the free corner above the port: whole, and over nothing else.
        QVERIFY(label->fontMetrics().horizontalAdvance(QStringLiteral("Non in ascolto")) <=
                label->contentsRect().width());
        // The label's rectangle must not overlap any of its neighbours.
        for (const char *name : {"Lab_IP(0)", "Lab_IP(1)", "Lab_Server(1)", "Txt_Porta", "Lab_IP(2)"})
            QVERIFY2(!label->geometry().intersects(f.window->findChild<QWidget *>(QLatin1String(name))->geometry()),
                     name);

        configure();
        // In the configuration state the socket is closed, so the label already reads "Non in
        // ascolto".
        QCOMPARE(label->text(), QStringLiteral("Non in ascolto"));
        f.field(QStringLiteral("Txt_Porta"))->setText(QString::number(taken));
        f.menu(QStringLiteral("MenuSalvaConf"))->trigger();
        const ShownMessage refused = f.fakes->messages.shown.last();
        // The refusal names the port and the system's reason for failing, and the reason must not
        // be empty.
        QVERIFY2(refused.text.contains(QStringLiteral("NON è in ascolto")), qPrintable(refused.text));
        QVERIFY(refused.text.contains(QString::number(taken)));
        QVERIFY(refused.text.contains(f.receiver().listeningStatus().reason));
        QVERIFY(!f.receiver().listeningStatus().reason.isEmpty());
        QCOMPARE(refused.style, Messages::Style::ErrorOk);
        QCOMPARE(refused.title, QStringLiteral("Salvataggio delle impostazioni"));
        QCOMPARE(label->text(), QStringLiteral("Non in ascolto"));
        // The label's tool tip carries the same reason, its accessible description repeats the
        // tool tip, and the tray tip stays a single line.
        QVERIFY(label->toolTip().contains(f.receiver().listeningStatus().reason));
        QCOMPARE(label->accessibleDescription(), label->toolTip());
        QVERIFY(!f.fakes->tray->tip.contains(QLatin1Char('\n')));
        QVERIFY(f.fakes->tray->tip.contains(QStringLiteral("non in ascolto sulla porta %1").arg(taken)));

        // Once the port is freed, configuring and saving again succeeds with the same port number
        // and updates the label, its tool tip and the tray tip to match.
        holder.close();
        configure();
        f.menu(QStringLiteral("MenuSalvaConf"))->trigger();
        QCOMPARE(f.fakes->messages.shown.last().style, Messages::Style::InformationOk);
        QCOMPARE(label->text(), QStringLiteral("In ascolto"));
        QCOMPARE(label->toolTip(), QStringLiteral("Il ricevitore è in ascolto sulla porta %1.").arg(taken));
        QCOMPARE(f.fakes->tray->tip, QStringLiteral("Quorvantel Rolling Code: in ascolto sulla porta %1").arg(taken));
        QVERIFY(f.connectClient(taken));
    }

    // Below 1024 without the right to bind, the message names both ways out.
    void saveNamesTheWaysOutBelow1024()
    {
        // geteuid comes from unistd.h; an effective user id of 0 could bind port 100, and the
        // failure this test needs would not occur.
        if (::geteuid() == 0)
            QSKIP("root may bind any port");
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        configure();
        // Port 100 lies below 1024, so binding fails for an ordinary user.
        f.field(QStringLiteral("Txt_Porta"))->setText(QStringLiteral("100"));
        f.menu(QStringLiteral("MenuSalvaConf"))->trigger();
        const QString text = f.fakes->messages.shown.last().text;
        QVERIFY2(text.contains(QStringLiteral("da 1024 in su")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("cap_net_bind_service")));
    }

    void typedCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The numeric fields drop every non-digit, including '-', '.' and blanks; the channel and
        // sound fields keep every character typed.
        QTest::newRow("port takes digits only") << "Txt_Porta"
                                                << "12a -3.4x5"
                                                << "12345";
        QTest::newRow("receiver number takes digits only") << "Txt_NumeroD"
                                                           << "x9+9e"
                                                           << "99";
        QTest::newRow("channel takes everything") << "Txt_Chn(1)"
                                                  << "/bin/a -b 3.5"
                                                  << "/bin/a -b 3.5";
        QTest::newRow("sound takes everything") << "Txt_Suono"
                                                << "suono 1.wav"
                                                << "suono 1.wav";
    }

    void typedCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        f.load();
        configure();
        QLineEdit *edit = f.field(name);
        // Cleared first because the field holds the value loaded from the settings.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), expected);
        // Backspace removes only the last character, so the result is the expected text less one
        // character.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), expected.chopped(1));
    }

    // Clicked into, the field's text is not selected: Ctrl+A must select it so typing replaces it.
    void shortcutsKeepTheirMeaningInNumericFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("port") << "Txt_Porta";
        QTest::newRow("receiver number") << "Txt_NumeroD";
    }

    void shortcutsKeepTheirMeaningInNumericFields()
    {
        QFETCH(QString, name);
        f.load();
        configure();
        showWindow();
        // The receiver number field sits on tab 2 of SSTab, which must be current before the field
        // can be clicked.
        if (name == QLatin1String("Txt_NumeroD"))
            f.control<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
        QLineEdit *edit = f.field(name);
        edit->setText(QStringLiteral("100"));
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // A mouse click into the field leaves its text unselected.
        QVERIFY(!edit->hasSelectedText());

        // Ctrl+A selects all, so the typed digits replace "100"; Ctrl+Z undoes the typing and
        // Ctrl+Shift+Z redoes it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("100"));
        QTest::keyClicks(edit, QStringLiteral("5001"));
        QCOMPARE(edit->text(), QStringLiteral("5001"));
        // Undo takes the typing back, redo brings it again.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("100"));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), QStringLiteral("5001"));

        // Copy and cut reach the clipboard, paste keeps only the digits.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5001"));
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5001"));
        // Pasting keeps only the digits: "50a01" goes into the empty field as "5001", and
        // Shift+Insert then appends another "5001".
        QApplication::clipboard()->setText(QStringLiteral("50a01"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("5001"));
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); // the other paste key
        QCOMPARE(edit->text(), QStringLiteral("50015001"));

        // A paste is undone like any edit.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        // Undo takes back only the last paste, leaving the first "5001".
        QCOMPARE(edit->text(), QStringLiteral("5001"));

        // A clipboard without digits pastes nothing and keeps the selection's text.
        QApplication::clipboard()->setText(QStringLiteral("porta"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("5001"));

        // The channel fields paste as they always did.
        QLineEdit *channel = f.field(QStringLiteral("Txt_Chn(0)"));
        channel->clear();
        QApplication::clipboard()->setText(QStringLiteral("/bin/a -b 3"));
        QTest::keyClick(channel, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(channel->text(), QStringLiteral("/bin/a -b 3"));
    }

    // The field's context menu pastes the digits too; a drop with other characters is refused.
    void otherWaysInKeepToDigits()
    {
        f.load();
        configure();
        showWindow();
        QLineEdit *port = f.field(QStringLiteral("Txt_Porta"));
        port->setFocus();
        port->setText(QStringLiteral("1"));
        port->end(false);

        QApplication::clipboard()->setText(QStringLiteral("2x3"));
        // The context menu request is sent straight to the field; the menu is then found as the
        // active popup, polled because it may appear only once the event loop runs.
        QContextMenuEvent request(QContextMenuEvent::Mouse, port->rect().center(),
                                  port->mapToGlobal(port->rect().center()));
        QApplication::sendEvent(port, &request);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            // The paste action is found by its text prefix among the menu's actions.
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        }
        QVERIFY(paste);
        paste->trigger();
        menu->close();
        // The cursor was moved to the end, so the digits of "2x3" are appended after "1", giving
        // "123".
        QCOMPARE(port->text(), QStringLiteral("123"));

        // Whatever else inserts text (a drop, an input method) may not bring in a non-digit.
        port->insert(QStringLiteral("4a"));
        // The whole insert of "4a" is refused, not just its letter, while "4" alone is accepted
        // afterwards.
        QCOMPARE(port->text(), QStringLiteral("123"));
        port->end(false);
        port->insert(QStringLiteral("4"));
        QCOMPARE(port->text(), QStringLiteral("1234"));
        // Text the program sets, from the settings file, stays as it is.
        port->setText(QStringLiteral(" 80"));
        // Text set by the program bypasses the filter, so the leading blank stays.
        QCOMPARE(port->text(), QStringLiteral(" 80"));
    }

    void enterPullsNumbersIntoRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("focusAfter");
        // Enter pulls the port into 1 to 65535: empty, zero and all zeros become 1, 70000 becomes
        // 65535, and "00080" is already in range so it stays as typed. The receiver number's upper
        // end is 1048575; Enter moves the focus from the port to Txt_Chn(0) but leaves it in the
        // receiver number field.
        QTest::newRow("empty port") << "Txt_Porta"
                                    << ""
                                    << "1"
                                    << "Txt_Chn(0)";
        QTest::newRow("port too high") << "Txt_Porta"
                                       << "70000"
                                       << "65535"
                                       << "Txt_Chn(0)";
        QTest::newRow("port zero") << "Txt_Porta"
                                   << "0"
                                   << "1"
                                   << "Txt_Chn(0)";
        QTest::newRow("port all zeros") << "Txt_Porta"
                                        << "00000"
                                        << "1"
                                        << "Txt_Chn(0)";
        QTest::newRow("leading zeros kept") << "Txt_Porta"
                                            << "00080"
                                            << "00080"
                                            << "Txt_Chn(0)";
        QTest::newRow("receiver number too high") << "Txt_NumeroD"
                                                  << "2000000"
                                                  << "1048575"
                                                  << "Txt_NumeroD";
        QTest::newRow("receiver number empty") << "Txt_NumeroD"
                                               << ""
                                               << "1"
                                               << "Txt_NumeroD";
    }

    void enterPullsNumbersIntoRange()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, focusAfter);
        // CHN1 gives the first channel field some text, so the test can check that it is selected
        // when the focus arrives.
        f.loadWith("[Quorvantel]\nCHN1=/bin/primo\n");
        configure();
        showWindow();
        if (name == QLatin1String("Txt_NumeroD"))
            f.control<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(2);
        QLineEdit *edit = f.field(name);
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), expected);
        QTRY_COMPARE(QApplication::focusWidget(), f.field(focusAfter));
        // When Enter brings the focus to the channel field, its whole text is selected.
        if (focusAfter == QLatin1String("Txt_Chn(0)"))
            QCOMPARE(f.field(focusAfter)->selectedText(), QStringLiteral("/bin/primo"));
    }

    void enterWalksThroughPortAndChannels()
    {
        f.load();
        configure();
        showWindow();
        f.field(QStringLiteral("Txt_Porta"))->setFocus();
        // Records where the focus starts, and an empty name if no widget has it.
        QStringList visited{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
        // Five presses of Return walk from the port through the four channel fields and back to
        // the port.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{QStringLiteral("Txt_Porta"), QStringLiteral("Txt_Chn(0)"),
                                       QStringLiteral("Txt_Chn(1)"), QStringLiteral("Txt_Chn(2)"),
                                       QStringLiteral("Txt_Chn(3)"), QStringLiteral("Txt_Porta")}));
    }

    void tabAppliesNoRange()
    {
        f.load();
        configure();
        showWindow();
        QLineEdit *port = f.field(QStringLiteral("Txt_Porta"));
        port->setFocus();
        port->setText(QStringLiteral("70000"));
        // Tab moves the focus on without clamping, so 70000 stays in the field.
        QTest::keyClick(port, Qt::Key_Tab);
        QCOMPARE(port->text(), QStringLiteral("70000"));
        QTRY_COMPARE(QApplication::focusWidget(), f.field(QStringLiteral("Txt_Chn(0)")));
    }
};

// A full widget application is needed for the window and its fields.
QTEST_MAIN(TestConfiguration)
#include "tst_configuration.moc"
