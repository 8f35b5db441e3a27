// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// The main window driven as a person would, found by its controls' names, with real sockets on
// loopback and a real settings file beside the test executable.

#include "desktop/aboutwindow.h"
#include "desktop/receiverwindow.h"
#include "frame/commandframe.h"
#include "reception/commandsocket.h"
#include "settings/receiversettings.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

// Drives the receiver's main window end to end through WindowFixture. Each test loads the window
// from a freshly written settings file, or from none, and finds controls by object name. It then
// checks what is shown, the settings file, the receiver's live state, and the fakes that record
// started commands, played sounds, messages, the tray and exit requests. init resets the fixture
// before each test and cleanup tears it down, so every test starts without a window and with its
// own file. Frames arrive through real loopback TCP clients, and sendAndJudge must report success
// before the checks that follow.
class TestReceiverWindow : public QObject
{
    Q_OBJECT

private:
    WindowFixture m_fixture;
    // These are references into the fixture, not copies. m_window binds to the fixture's pointer
    // itself, so it always reads whatever window the fixture currently holds after load or reset.
    std::unique_ptr<TestServices> &m_fakes = m_fixture.fakes;
    ReceiverWindow *&m_window = m_fixture.window;
    const QString &m_ini = m_fixture.ini;

    template <typename T> T *control(const QString &name) { return m_fixture.control<T>(name); }
    QLineEdit *field(const QString &name) { return m_fixture.field(name); }
    QListWidget *list() { return m_fixture.list(); }
    QAction *menu(const QString &name) { return m_fixture.menu(name); }
    QString datiText() { return m_fixture.datiText(); }
    void load() { m_fixture.load(); }
    void loadWith(const QByteArray &ini) { m_fixture.loadWith(ini); }
    std::unique_ptr<QTcpSocket> connectClient(quint16 port) { return m_fixture.connectClient(port); }
    // Wraps the fixture's send in QVERIFY, so a send that reports failure fails the running test.
    void sendAndJudge(QTcpSocket &client, const QByteArray &bytes) { QVERIFY(m_fixture.sendAndJudge(client, bytes)); }

    // Indices are zero-based list rows, and row i shows remote i+1: row 0 is Telecomando 001, and
    // row 2 is remote 003.
    QList<int> checkedRows()
    {
        QList<int> rows;
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->checkState() == Qt::Checked)
                rows.append(i);
        return rows;
    }

    void check(int row, bool on) { list()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

private slots:
    // A fresh fixture for every test: no window, file or recorded fake call carries over from the
    // previous one.
    void init() { m_fixture.reset(); }
    void cleanup() { m_fixture.tearDown(); }

    void startsFromDefaultsWithoutSettingsFile()
    {
        load();
        QCOMPARE(field(QStringLiteral("Txt_Porta"))->text(), QStringLiteral("100"));
        QCOMPARE(field(QStringLiteral("Txt_NumeroD"))->text(), QStringLiteral("1"));
        QCOMPARE(field(QStringLiteral("Txt_Suono"))->text(), QString());
        for (int n = 0; n < 4; ++n)
            QCOMPARE(field(QStringLiteral("Txt_Chn(%1)").arg(n))->text(), QString());
        // Without a file the list holds 128 remotes, none checked, and every expected code starts
        // at 1.
        QCOMPARE(list()->count(), 128);
        QCOMPARE(list()->item(0)->text(), QStringLiteral("Telecomando 001"));
        QCOMPARE(list()->item(127)->text(), QStringLiteral("Telecomando 128"));
        QCOMPARE(list()->currentRow(), 0);
        QVERIFY(checkedRows().isEmpty());
        for (std::int32_t code : m_fixture.state().expectedCodes())
            QCOMPARE(code, 1);
        QCOMPARE(datiText(), QString());
        QCOMPARE(control<QTabWidget>(QStringLiteral("SSTab"))->currentIndex(), 0);
        QVERIFY(!QFile::exists(m_ini)); // start-up never writes
        // The configured default 100 is reported whether or not listening succeeded; only the
        // state check below depends on privileges.
        QCOMPARE(m_fixture.receiver().socket().localPort(), 100);
        if (geteuid() == 0) // ports below 1024 need privileges
            QCOMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Listening);
        QCOMPARE(control<QLabel>(QStringLiteral("Lab_IP(0)"))->text(), QStringLiteral("192.168.1.20"));
        QCOMPARE(control<QLabel>(QStringLiteral("Lab_IP(1)"))->text(), QStringLiteral("---.---.---.---"));
        QCOMPARE(control<QLabel>(QStringLiteral("Lab_IP(2)"))->text(), QStringLiteral("banco-prova"));
    }

    void normalStateLocksTheConfiguration()
    {
        load();
        // In the normal state every configuration field is read-only and the reset button is
        // hidden. The channel buttons, reconnect and configure stay usable, and saving the
        // configuration stays disabled until it is unlocked.
        for (const char *name : {"Txt_Porta", "Txt_Chn(0)", "Txt_Chn(3)", "Txt_NumeroD", "Txt_Suono"})
            QVERIFY2(!field(QString::fromLatin1(name))->isEnabled(), name);
        for (int n = 0; n < 4; ++n)
            QVERIFY(control<QPushButton>(QStringLiteral("Cmd_Esegui(%1)").arg(n))->isEnabled());
        QVERIFY(control<QPushButton>(QStringLiteral("Cmd_ResetTelecomandi"))->isHidden());
        QVERIFY(menu(QStringLiteral("MenuRiconnetti"))->isEnabled());
        QVERIFY(menu(QStringLiteral("MenuConfigura"))->isEnabled());
        QVERIFY(!menu(QStringLiteral("MenuSalvaConf"))->isEnabled());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quorvantel"));
    }

    void settingsAreTrimmedAtStartUp()
    {
        // Values are trimmed at both ends but otherwise kept: 007 keeps its leading zeros, and the
        // spaces inside a command survive.
        loadWith("[Quorvantel]\nPorta=  200   \nCHN2=   /bin/true -x  \nID_Dis= 007\n");
        QCOMPARE(field(QStringLiteral("Txt_Porta"))->text(), QStringLiteral("200"));
        QCOMPARE(field(QStringLiteral("Txt_Chn(1)"))->text(), QStringLiteral("/bin/true -x"));
        QCOMPARE(field(QStringLiteral("Txt_NumeroD"))->text(), QStringLiteral("007"));
    }

    void remoteTableReadings()
    {
        // Any flag value except 0 checks the entry, empty and yes included, so 001, 002, 003 and
        // 005 give rows 0, 1, 2 and 4. For codes, non-numeric text gives 1, fractions are floored
        // (12.9 to 12, -3.5 to -4), and an absent key such as 006 gives 1.
        loadWith("[Telecomandi]\n001=1\n002=\n003=yes\n004=0\n005=1\n"
                 "[Rolling Code]\n001=abc\n002=12.9\n003=-3.5\n004=99999999999\n005=38\n");
        QCOMPARE(checkedRows(), (QList<int>{0, 1, 2, 4}));
        QCOMPARE(m_fixture.state().expectedCode(1), 1);
        QCOMPARE(m_fixture.state().expectedCode(2), 12);
        QCOMPARE(m_fixture.state().expectedCode(3), -4);
        QCOMPARE(m_fixture.state().expectedCode(4), 0); // out of range: stays as it was since program start
        QCOMPARE(m_fixture.state().expectedCode(5), 38);
        QCOMPARE(m_fixture.state().expectedCode(6), 1);

        // An out-of-range stored value leaves whatever the state holds, so after setting 77 a
        // reread keeps 77 rather than resetting it.
        m_fixture.state().setExpectedCode(4, 77);
        control<QPushButton>(QStringLiteral("Cmd_Rileggi"))->click();
        QCOMPARE(m_fixture.state().expectedCode(4), 77);
    }

    void selectionCommandsKeepTheCurrentEntry_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("select all") << "Cmd_SelezionaTutto" << QList<int>{};
        QTest::newRow("deselect all") << "Cmd_DeselezionaTutto" << QList<int>{};
        QTest::newRow("invert") << "Cmd_InvertiSelezione" << QList<int>{};
        // Reload discards the manual tick on row 1 and restores the stored flag of 005, which is
        // row 4.
        QTest::newRow("reload") << "Cmd_Rileggi" << QList<int>{4};
    }

    void selectionCommandsKeepTheCurrentEntry()
    {
        QFETCH(QString, button);
        // Row 4 is checked from the file and row 1 by hand, so inverting leaves 128 - 2 = 126
        // checked.
        loadWith("[Telecomandi]\n005=1\n");
        check(1, true);
        list()->setCurrentRow(40);
        control<QPushButton>(button)->click();
        // None of the commands may move the current row.
        QCOMPARE(list()->currentRow(), 40);
        if (button == QLatin1String("Cmd_SelezionaTutto"))
            QCOMPARE(checkedRows().size(), 128);
        else if (button == QLatin1String("Cmd_DeselezionaTutto"))
            QVERIFY(checkedRows().isEmpty());
        else if (button == QLatin1String("Cmd_InvertiSelezione"))
            QCOMPARE(checkedRows().size(), 126);
        else
            QCOMPARE(checkedRows(), QList<int>{4}); // the unsaved change gives way to the stored flags
    }

    void spaceTogglesTheCurrentEntryOnly()
    {
        load();
        list()->item(7)->setCheckState(Qt::Checked);
        list()->setCurrentRow(5);
        // Space toggles only the current row 5; row 7, checked separately, stays as it was across
        // both presses.
        QTest::keyClick(list(), Qt::Key_Space);
        QCOMPARE(checkedRows(), (QList<int>{5, 7}));
        QTest::keyClick(list(), Qt::Key_Space);
        QCOMPARE(checkedRows(), QList<int>{7});
    }

    void storeAndReloadFlags()
    {
        load();
        // Saving writes all 128 flags even when none is checked, each as 0. Reading key 128 with
        // the default x proves the key was really written, not defaulted.
        control<QPushButton>(QStringLiteral("Cmd_Salva"))->click();
        QCOMPARE(readSetting(ReceiverKeys::SectionRemotes, QStringLiteral("128"), QStringLiteral("x"), m_ini),
                 QStringLiteral("0"));
        QCOMPARE(readWholeFile(m_ini).count("=0"), 128);

        control<QPushButton>(QStringLiteral("Cmd_SelezionaTutto"))->click();
        control<QPushButton>(QStringLiteral("Cmd_Salva"))->click();
        control<QPushButton>(QStringLiteral("Cmd_DeselezionaTutto"))->click();
        control<QPushButton>(QStringLiteral("Cmd_Rileggi"))->click();
        QCOMPARE(checkedRows().size(), 128);

        // With the file gone, reloading unchecks everything, because missing flags read as
        // unchecked.
        QFile::remove(m_ini);
        control<QPushButton>(QStringLiteral("Cmd_Rileggi"))->click();
        QVERIFY(checkedRows().isEmpty());
    }

    // A user action writes the file once, whatever it changes: a crash or a full disk leaves the old
    // file or the new one, never half of it.
    void eachActionIsOneReplaceOfTheFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("replaces");
        QTest::newRow("Salva: 128 flags") << QStringLiteral("Cmd_Salva") << 1;
        QTest::newRow("Inizializza Telecomandi: 128 codes") << QStringLiteral("Cmd_ResetTelecomandi") << 1;
        QTest::newRow("Salva la configurazione: 7 values") << QStringLiteral("MenuSalvaConf") << 1;
        QTest::newRow("Rileggi") << QStringLiteral("Cmd_Rileggi") << 0;
    }

    void eachActionIsOneReplaceOfTheFile()
    {
        QFETCH(QString, action);
        QFETCH(int, replaces);
        // A free loopback port lets the receiver listen without the privileges the default port
        // needs.
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        control<QPushButton>(QStringLiteral("Cmd_SelezionaTutto"))->click();
        const QByteArray before = readWholeFile(m_ini);
        // replaceCount counts whole-file replacements. Over one action the difference must be
        // exactly 1 for the writers and 0 for Rileggi, and the content must differ exactly when a
        // replace happened.
        const std::uint64_t start = m_fixture.app->core().settings().replaceCount();
        // Saving the configuration is disabled in the locked normal state, so the window is
        // unlocked first and the slot is called directly.
        if (action == QLatin1String("MenuSalvaConf")) {
            m_window->unlockConfiguration();
            m_window->saveConfiguration();
        } else {
            m_window->findChild<QPushButton *>(action)->click();
        }
        QCOMPARE(m_fixture.app->core().settings().replaceCount() - start, std::uint64_t(replaces));
        QCOMPARE(readWholeFile(m_ini) != before, replaces > 0);
        if (action == QLatin1String("Cmd_Salva"))
            QCOMPARE(readWholeFile(m_ini).count("=1\n"), 128);
        // With every row selected by Select All, initialising sets every code back to 1, down to
        // remote 128.
        if (action == QLatin1String("Cmd_ResetTelecomandi"))
            QCOMPARE(m_fixture.setting(ReceiverKeys::SectionRollingCode, QStringLiteral("128")), QStringLiteral("1"));
    }

    void resetAnsweredNoChangesNothing()
    {
        load();
        check(2, true);
        m_fixture.state().setExpectedCode(3, 9);
        // Queues the answer the fake message box will give; No must leave code 3 at 9 and create
        // no file.
        m_fakes->messages.answers = {Messages::Answer::No};
        m_window->resetSelectedCodes();
        QCOMPARE(m_fakes->messages.shown.size(), 1);
        QCOMPARE(m_fakes->messages.shown[0].text,
                 QStringLiteral("Inizializzare il codice dei telecomandi selezionati ?"));
        QCOMPARE(m_fakes->messages.shown[0].title, QStringLiteral("Inizializzazione telecomandi"));
        QCOMPARE(m_fakes->messages.shown[0].style, Messages::Style::QuestionYesNo);
        QCOMPARE(m_fixture.state().expectedCode(3), 9);
        QVERIFY(!QFile::exists(m_ini));
    }

    void resetWithNothingSelectedWarns()
    {
        load();
        list()->setCurrentRow(9);
        m_window->resetSelectedCodes();
        // The warning is the second message shown, and it is informational; nothing is written and
        // the current row stays at 9.
        QCOMPARE(m_fakes->messages.shown.size(), 2);
        QCOMPARE(m_fakes->messages.shown[1].text,
                 QStringLiteral("Attenzione: Per inizializzare i telecomandi occore selezionarli prima di attivare la "
                                "procedura."));
        QCOMPARE(m_fakes->messages.shown[1].style, Messages::Style::InformationOk);
        QVERIFY(!QFile::exists(m_ini));
        QCOMPARE(list()->currentRow(), 9);
    }

    void resetSelectedRemotes()
    {
        loadWith("[Rolling Code]\n003=40\n005=50\n007=70\n");
        // Rows 2 and 6 select remotes 003 and 007, so only those codes return to 1 in both file
        // and state, while 005 keeps 50. Ticks and the current row survive the reset.
        check(2, true);
        check(6, true);
        list()->setCurrentRow(17);
        m_window->resetSelectedCodes();
        QCOMPARE(readSetting(ReceiverKeys::SectionRollingCode, QStringLiteral("003"), {}, m_ini), QStringLiteral("1"));
        QCOMPARE(readSetting(ReceiverKeys::SectionRollingCode, QStringLiteral("007"), {}, m_ini), QStringLiteral("1"));
        QCOMPARE(readSetting(ReceiverKeys::SectionRollingCode, QStringLiteral("005"), {}, m_ini), QStringLiteral("50"));
        QCOMPARE(m_fixture.state().expectedCode(3), 1);
        QCOMPARE(m_fixture.state().expectedCode(7), 1);
        QCOMPARE(m_fixture.state().expectedCode(5), 50);
        QCOMPARE(checkedRows(), (QList<int>{2, 6}));
        QCOMPARE(list()->currentRow(), 17);
        QCOMPARE(m_fakes->messages.shown.last().text,
                 QStringLiteral("I telecomandi selezionati sono stati inizializzati e pertanto potrebbero aver "
                                "temporaneamente perso la loro funzionalità. Per ripristinarne la funzionalità "
                                "attivare la relativa procedura su ciascun telecomando."));
    }

    void acceptedFrameRunsChannelPlaysSoundAndConsumesCode()
    {
        const quint16 port = freeLoopbackPort();
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) +
                 "\nCHN3=/usr/bin/programma --canale 3\nSuono=campanello.wav\n[Telecomandi]\n003=1\n");
        auto client = connectClient(port);
        QVERIFY(client);

        // An accepted frame runs the CHN3 command and plays the sound file resolved beside the
        // executable. It also stores the next expected code, 1 to 2, in file and state, and leaves
        // the status text empty.
        sendAndJudge(*client, KnownFrames::Remote3Channel2At1015);
        QCOMPARE(m_fakes->starter->started, QStringList{QStringLiteral("/usr/bin/programma --canale 3")});
        QCOMPARE(m_fakes->sound->played,
                 QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/campanello.wav")});
        QCOMPARE(readSetting(ReceiverKeys::SectionRollingCode, QStringLiteral("003"), {}, m_ini), QStringLiteral("2"));
        QCOMPARE(m_fixture.state().expectedCode(3), 2);
        QCOMPARE(datiText(), QString());

        // The same frame again: its code is used up.
        sendAndJudge(*client, KnownFrames::Remote3Channel2At1015);
        // The repeat is refused with Richiesta errata: no second command starts and the code stays
        // at 2.
        QCOMPARE(datiText(), QStringLiteral("Richiesta errata"));
        QCOMPARE(m_fakes->starter->started.size(), 1);
        QCOMPARE(m_fixture.state().expectedCode(3), 2);
        QCOMPARE(client->state(), QAbstractSocket::ConnectedState); // rejections keep the connection
    }

    // The list is bound to the receiver's live state: a tick counts for the next frame before it is
    // saved, an untick likewise, and what the state takes from the file shows in the list.
    void unsavedTickCountsForTheNextFrame()
    {
        const quint16 port = freeLoopbackPort();
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) + "\nCHN3=programma\n[Telecomandi]\n003=0\n");
        auto client = connectClient(port);
        QVERIFY(client);

        // With the stored flag 0, remote 3 is refused before any tick.
        sendAndJudge(*client, KnownFrames::Remote3Channel2At1015);
        QCOMPARE(datiText(), QStringLiteral("Richiesta errata"));

        // Ticking row 2 enables remote 3 in the live state at once, without saving. The frame is
        // accepted while the file still holds 003=0, because accepting a frame does not save the
        // flags.
        list()->item(2)->setCheckState(Qt::Checked);
        QVERIFY(m_fixture.state().isEnabled(3));
        sendAndJudge(*client, KnownFrames::Remote3Channel2At1015);
        QCOMPARE(datiText(), QString());
        QCOMPARE(m_fakes->starter->started, QStringList{QStringLiteral("programma")});
        QCOMPARE(readSetting(ReceiverKeys::SectionRemotes, QStringLiteral("003"), {}, m_ini), QStringLiteral("0"));

        // The next code, refused once the tick is gone.
        list()->item(2)->setCheckState(Qt::Unchecked);
        sendAndJudge(*client, CommandFrame::encode({1, 3, 2, 615, 0, 2}).toLatin1());
        QCOMPARE(datiText(), QStringLiteral("Richiesta errata"));
        QCOMPARE(m_fakes->starter->started.size(), 1);

        // "Rileggi" puts the stored flag back into the state, and the list shows it.
        m_fixture.state().setEnabled(3, true);
        // A change made in the state shows in the list immediately, the reverse direction of the
        // tick binding above.
        QCOMPARE(list()->item(2)->checkState(), Qt::Checked);
        control<QPushButton>(QStringLiteral("Cmd_Rileggi"))->click();
        QCOMPARE(list()->item(2)->checkState(), Qt::Unchecked);
        QVERIFY(!m_fixture.state().isEnabled(3));
    }

    void rejectedFramesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QTime>("now");
        // The fake clock sits just outside the accepted window on either side of the frame's time;
        // the other rows use 10:15, where time is not the point.
        QTest::newRow("one minute too early") << KnownFrames::Remote3Channel2At1015 << QTime(10, 9, 59);
        QTest::newRow("one minute too late") << KnownFrames::Remote3Channel2At1015 << QTime(10, 21, 0);
        QTest::newRow("18 bytes") << KnownFrames::Remote3Channel2At1015.left(18) << QTime(10, 15);
        QTest::newRow("markup is shown as text") << QByteArray("<b>FFFFE7C1D598FFF") << QTime(10, 15);
        QTest::newRow("remote 4 is disabled") << CommandFrame::encode({1, 4, 2, 615, 0, 1}).toLatin1() << QTime(10, 15);
        QTest::newRow("channel 4") << CommandFrame::encode({1, 3, 4, 615, 0, 1}).toLatin1() << QTime(10, 15);
    }

    void rejectedFramesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QTime, now);
        const quint16 port = freeLoopbackPort();
        // The clock is set before loading, so the receiver judges the frame against it.
        m_fakes->now = now;
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) +
                 "\nCHN3=x\nCHN4=y\nSuono=s.wav\n[Telecomandi]\n003=1\n");
        // A refusal must leave the file, the commands, the sound and code 3 untouched.
        const QByteArray before = readWholeFile(m_ini);
        auto client = connectClient(port);
        QVERIFY(client);
        sendAndJudge(*client, bytes);
        QCOMPARE(datiText(), QStringLiteral("Richiesta errata"));
        QVERIFY(m_fakes->starter->started.isEmpty());
        QVERIFY(m_fakes->sound->played.isEmpty());
        QCOMPARE(readWholeFile(m_ini), before);
        QCOMPARE(m_fixture.state().expectedCode(3), 1);
    }

    void channelButtonRunsWithoutSoundOrCode()
    {
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) +
                 "\nCHN2=/bin/echo due\nSuono=s.wav\n");
        const QByteArray before = readWholeFile(m_ini);
        // Button n runs CHN n+1 directly: no sound plays, and neither the code nor the file
        // changes.
        control<QPushButton>(QStringLiteral("Cmd_Esegui(1)"))->click();
        QCOMPARE(m_fakes->starter->started, QStringList{QStringLiteral("/bin/echo due")});
        QVERIFY(m_fakes->sound->played.isEmpty());
        QCOMPARE(readWholeFile(m_ini), before);
    }

    void secondClientWaitsForTheFirst()
    {
        const quint16 port = freeLoopbackPort();
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) + "\n");
        auto first = connectClient(port);
        QVERIFY(first);
        // The connection is accepted asynchronously, so its state is polled with QTRY rather than
        // read once.
        QTRY_COMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Connected);

        // The port listens throughout: the second waits for its turn.
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(second.waitForConnected(5000));
        QTRY_COMPARE(m_fixture.receiver().socket().waitingCount(), 1);

        // Dropping the first client hands the connection to the waiting one. The receiver goes
        // back to listening only when both are gone, and a new client can then connect.
        first->disconnectFromHost();
        QTRY_COMPARE(m_fixture.receiver().socket().waitingCount(), 0);
        QCOMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Connected);
        second.disconnectFromHost();
        QTRY_COMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Listening);
        QVERIFY(connectClient(port));
    }

    void reconnectMenuDoesNothingWhileListening()
    {
        const quint16 port = freeLoopbackPort();
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) + "\n");
        QCOMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Listening);
        // Reconnecting while already listening keeps the same port and shows no message.
        menu(QStringLiteral("MenuRiconnetti"))->trigger();
        QCOMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Listening);
        QCOMPARE(m_fixture.receiver().socket().localPort(), int(port));
        QVERIFY(m_fakes->messages.shown.isEmpty());
    }

    void menusWithoutActionChangeNothing()
    {
        load();
        QAction *autostart = menu(QStringLiteral("MenuAvvioAuto"));
        // Autostart and the two shortcut entries have no effect: the check mark does not stick, no
        // message appears and no exit is requested.
        QVERIFY(!autostart->isChecked());
        autostart->trigger();
        QVERIFY(!autostart->isChecked());
        menu(QStringLiteral("MenuCreaCollegamento"))->trigger();
        menu(QStringLiteral("MenuEliminaCollegamento"))->trigger();
        QVERIFY(m_fakes->messages.shown.isEmpty());
        QCOMPARE(m_fakes->endRequests, 0);
    }

    void exitPaths()
    {
        const quint16 port = freeLoopbackPort();
        loadWith("[Quorvantel]\nPorta=" + QByteArray::number(port) + "\n");
        QVERIFY(m_fakes->tray->isShown());
        auto client = connectClient(port);
        QVERIFY(client);
        QTRY_COMPARE(m_fixture.receiver().socket().state(), CommandSocket::State::Connected);

        m_window->show();
        // Closing the window asks to end once, hides the tray icon and drops the connected client;
        // the exit menu then makes a second request.
        QVERIFY(!m_window->close()); // the close is turned into the exit path
        QCOMPARE(m_fakes->endRequests, 1);
        QVERIFY(!m_fakes->tray->isShown());
        QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);

        menu(QStringLiteral("MenuEsci"))->trigger();
        QCOMPARE(m_fakes->endRequests, 2);
    }

    void aboutDisablesTheMainWindow()
    {
        load();
        // About opens its own visible window and leaves the main window disabled.
        menu(QStringLiteral("MenuAbout"))->trigger();
        QVERIFY(!m_window->isEnabled());
        QVERIFY(m_window->aboutWindow() && m_window->aboutWindow()->isVisible());
    }
};

// QTEST_MAIN creates a full application, which the widgets these tests drive need.
QTEST_MAIN(TestReceiverWindow)
#include "tst_receiverwindow.moc"
