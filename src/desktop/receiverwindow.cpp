// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/receiverwindow.h"

#include "desktop/aboutwindow.h"
#include "desktop/appicons.h"
#include "desktop/autostart.h"
#include "desktop/inputfields.h"
#include "desktop/listeningtexts.h"
#include "desktop/remotekeydialog.h"
#include "netinfo/hostidentity.h"
#include "reception/receiverstate.h"
#include "reception/remotekeyring.h"
#include "settings/receiverkeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

ReceiverWindow::ReceiverWindow(Services services, ReceiverState &state, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_services(std::move(services)), m_state(state)
{
    // A caller may pass no tray; a system tray is made here, before connectControls connects its
    // icon events and before load and showListening use it without a check.
    if (!m_services.tray)
        m_services.tray = std::make_shared<TrayIcon::SystemTray>();
    // setupUi must come first: both steps after it reach the widgets through m_ui.
    m_ui.setupUi(this);
    connectControls();
    bindState();
}

ReceiverWindow::~ReceiverWindow() = default;

void ReceiverWindow::connectControls()
{
    connect(m_ui.MenuEsci, &QAction::triggered, this, &ReceiverWindow::quit);
    // The indicator only shows what start-up read; choosing the item must not change it.
    connect(m_ui.MenuAvvioAuto, &QAction::triggered, this,
            [this] { m_ui.MenuAvvioAuto->setChecked(m_startsWithSession); });
    connect(m_ui.MenuRiconnetti, &QAction::triggered, this, &ReceiverWindow::reconnect);
    connect(m_ui.MenuConfigura, &QAction::triggered, this, &ReceiverWindow::unlockConfiguration);
    connect(m_ui.MenuSalvaConf, &QAction::triggered, this, &ReceiverWindow::saveConfiguration);
    connect(m_ui.MenuAbout, &QAction::triggered, this, &ReceiverWindow::showAbout);
    connect(m_ui.MenuChiaveTelecomando, &QAction::triggered, this, &ReceiverWindow::openRemoteKey);

    // Each of the four channel buttons passes its own index, captured by value, to runChannel.
    for (int n = 0; n < 4; ++n)
        connect(m_ui.Cmd_Esegui[n], &QPushButton::clicked, this, [this, n] { runChannel(n); });
    connect(m_ui.Cmd_SelezionaTutto, &QPushButton::clicked, this, &ReceiverWindow::selectAllRemotes);
    connect(m_ui.Cmd_DeselezionaTutto, &QPushButton::clicked, this, &ReceiverWindow::deselectAllRemotes);
    connect(m_ui.Cmd_InvertiSelezione, &QPushButton::clicked, this, &ReceiverWindow::invertRemoteSelection);
    connect(m_ui.Cmd_ResetTelecomandi, &QPushButton::clicked, this, &ReceiverWindow::resetSelectedCodes);
    connect(m_ui.Cmd_Rileggi, &QPushButton::clicked, this, &ReceiverWindow::reloadRemotes);
    connect(m_ui.Cmd_Salva, &QPushButton::clicked, this, &ReceiverWindow::saveRemotes);

    // The window watches every input field for focus and Enter (see eventFilter); only the port
    // and the receiver number are also kept to digits.
    for (QLineEdit *field : m_ui.inputFields())
        field->installEventFilter(this);
    // Qt activates the filter installed last first, so the digit guard sees each key before the
    // window does; Enter is not dropped by it and still reaches the window's filter.
    InputFields::keepToDigits(m_ui.Txt_Porta);
    InputFields::keepToDigits(m_ui.Txt_NumeroD);

    // Icon events from the tray unhide and raise the window; see activate.
    connect(m_services.tray.get(), &TrayIcon::Tray::iconEvent, this, &ReceiverWindow::activate);
}

// Fields and list show the state, and every edit or tick goes into it at once: the next frame is
// judged by what the window shows, saved or not.
void ReceiverWindow::bindState()
{
    // bindField takes a pointer to a ReceiverState setter, so each field's textChanged calls that
    // setter with the new text.
    const auto bindField = [this](QLineEdit *field, auto toState) {
        connect(field, &QLineEdit::textChanged, this,
                [this, toState](const QString &text) { (m_state.*toState)(text); });
    };
    // setText on a line edit moves its cursor and resets its undo; writing only a text that
    // differs leaves a field untouched when the state reports the text it already shows.
    const auto showIn = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    bindField(m_ui.Txt_Porta, &ReceiverState::setPortText);
    bindField(m_ui.Txt_NumeroD, &ReceiverState::setReceiverNumberText);
    bindField(m_ui.Txt_Suono, &ReceiverState::setSound);
    for (int n = 0; n < 4; ++n)
        connect(m_ui.Txt_Chn[n], &QLineEdit::textChanged, this,
                [this, n](const QString &text) { m_state.setChannelCommand(n, text); });
    // Row r of the list is remote r + 1: rows count from 0, remotes from 1.
    connect(m_ui.Lst_Telecomandi, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_state.setEnabled(m_ui.Lst_Telecomandi->row(item) + 1, item->checkState() == Qt::Checked);
    });

    connect(&m_state, &ReceiverState::portTextChanged, this,
            [this, showIn](const QString &text) { showIn(m_ui.Txt_Porta, text); });
    connect(&m_state, &ReceiverState::receiverNumberTextChanged, this,
            [this, showIn](const QString &text) { showIn(m_ui.Txt_NumeroD, text); });
    connect(&m_state, &ReceiverState::soundChanged, this,
            [this, showIn](const QString &text) { showIn(m_ui.Txt_Suono, text); });
    connect(&m_state, &ReceiverState::channelCommandChanged, this, [this, showIn](int channel, const QString &text) {
        showIn(m_ui.Txt_Chn[static_cast<std::size_t>(channel)], text);
    });
    // A flag changed in the state ticks or unticks row remote - 1; the current row is read before
    // and set after, as in every method here that changes many rows.
    connect(&m_state, &ReceiverState::enabledChanged, this, [this](int remote, bool enabled) {
        const int current = currentRemoteRow();
        setRemoteSelected(remote - 1, enabled);
        restoreRemoteRow(current);
    });
}

// ---- Start-up and shut-down -------------------------------------------------------------------

void ReceiverWindow::load()
{
    m_ui.SSTab->setCurrentIndex(0);
    // shown() puts each lookup error in its own message box and returns the value found.
    m_ui.Lab_IP[0]->setText(shown(NetInfo::lookUpPrivateAddress(*m_services.socketLayer)));
    m_ui.Lab_IP[1]->setText(NetInfo::NoAddress); // until the page answers, asked once the port listens
    m_ui.Lab_IP[2]->setText(shown(NetInfo::lookUpHostName(*m_services.socketLayer)));

    // bindState has already connected the fields, so each setText here that changes a field also
    // sends the text to the state's setter, with the value the state already holds.
    m_ui.Txt_Porta->setText(m_state.portText());
    m_ui.Lab_Dati->clear();
    for (int n = 0; n < 4; ++n)
        m_ui.Txt_Chn[n]->setText(m_state.channelCommand(n));

    // The list of remote controls, then their flags as the state holds them.
    {
        const QSignalBlocker quiet(m_ui.Lst_Telecomandi); // building the list changes no flag
        m_ui.Lst_Telecomandi->clear();
        // One row per remote, 1..RemoteCount, so row r holds remote r + 1 as the handlers expect.
        for (int remote = 1; remote <= ReceiverKeys::RemoteCount; ++remote) {
            auto *item = new QListWidgetItem(remoteText(remote));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(m_state.isEnabled(remote) ? Qt::Checked : Qt::Unchecked);
            m_ui.Lst_Telecomandi->addItem(item);
        }
    }
    // Row 0 is made current so that openRemoteKey and the row restores start from a row.
    m_ui.Lst_Telecomandi->setCurrentRow(0);

    m_ui.Txt_NumeroD->setText(m_state.receiverNumberText());
    m_ui.Txt_Suono->setText(m_state.sound());
    // The window starts locked: channels can run and the configuration fields stay disabled until
    // unlockConfiguration.
    setConfigurationUnlocked(false);

    // The tray gets its menu and icon before isShown is asked below.
    TrayIcon::createMenu(*m_services.tray);
    TrayIcon::addIcon(*m_services.tray, AppIcons::tray());
    // completeBaseName drops only the last suffix of the executable's name: "receiver.exe" gives
    // "receiver".
    m_startsWithSession =
        TrayIcon::startsWithSession(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    m_ui.MenuAvvioAuto->setChecked(m_startsWithSession);
    // Hidden only behind an icon that is really there: otherwise nobody could reach or end the receiver.
    TrayIcon::setWindowHidden(*this, m_startsWithSession && m_services.tray->isShown());

    // The tab strip starts with the focus, drawn as keyboard focus so that the user sees where it is.
    setAttribute(Qt::WA_KeyboardFocusChange);
    m_ui.SSTab->setFocus(Qt::OtherFocusReason);
}

QString ReceiverWindow::shown(const NetInfo::Lookup &lookup)
{
    for (const QString &error : lookup.errors) {
        // Each error gets its own box, in order, under a title translated in the NetInfo context;
        // without a showMessage service the errors are dropped and only the value comes back.
        if (m_services.showMessage)
            m_services.showMessage(error, QCoreApplication::translate("NetInfo", qUtf8Printable(NetInfo::MessageTitle)),
                                   Messages::Style::ErrorOk);
    }
    return lookup.value;
}

void ReceiverWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window by any means ends the program; it never merely hides it.
    event->ignore();
    // Like quit, this only emits endRequested; the window itself stays open until a receiver of
    // that signal acts.
    endProgram();
}

void ReceiverWindow::quit()
{
    endProgram();
}

void ReceiverWindow::endProgram()
{
    emit endRequested();
}

void ReceiverWindow::showArrival(const QString &text)
{
    m_ui.Lab_Dati->setText(text);
}

void ReceiverWindow::showPublicAddress(const QString &address)
{
    m_ui.Lab_IP[1]->setText(address);
}

void ReceiverWindow::showListening(const ListeningStatus &status)
{
    // Kept because saveConfiguration reads it right after the save to choose its message.
    m_listening = status;
    m_ui.Lab_Ascolto->setText(ListeningTexts::state(status));
    const QString detail = ListeningTexts::detail(status);
    m_ui.Lab_Ascolto->setToolTip(detail);
    m_ui.Lab_Ascolto->setAccessibleDescription(detail);
    m_services.tray->setTip(ListeningTexts::trayTip(status));
}

// ---- Reception -----------------------------------------------------------------------------------

void ReceiverWindow::reconnect()
{
    emit reconnectRequested();
}

void ReceiverWindow::runChannel(int index)
{
    emit runChannelRequested(index);
}

// ---- Remote-control table ------------------------------------------------------------------------

bool ReceiverWindow::isRemoteSelected(int row) const
{
    const QListWidgetItem *item = m_ui.Lst_Telecomandi->item(row);
    return item && item->checkState() == Qt::Checked;
}

void ReceiverWindow::setRemoteSelected(int row, bool selected)
{
    if (QListWidgetItem *item = m_ui.Lst_Telecomandi->item(row))
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

int ReceiverWindow::currentRemoteRow() const
{
    return m_ui.Lst_Telecomandi->currentRow();
}

void ReceiverWindow::restoreRemoteRow(int row)
{
    m_ui.Lst_Telecomandi->setCurrentRow(row);
}

void ReceiverWindow::setAllRemotesSelected(bool flag)
{
    const int current = currentRemoteRow();
    for (int i = 0; i < m_ui.Lst_Telecomandi->count(); ++i)
        setRemoteSelected(i, flag);
    restoreRemoteRow(current);
}

void ReceiverWindow::selectAllRemotes()
{
    setAllRemotesSelected(true);
}

void ReceiverWindow::deselectAllRemotes()
{
    setAllRemotesSelected(false);
}

void ReceiverWindow::invertRemoteSelection()
{
    const int current = currentRemoteRow();
    for (int i = 0; i < m_ui.Lst_Telecomandi->count(); ++i)
        setRemoteSelected(i, !isRemoteSelected(i));
    restoreRemoteRow(current);
}

void ReceiverWindow::saveRemotes()
{
    emit remotesSaveRequested();
}

void ReceiverWindow::reloadRemotes()
{
    // The current row is read before the reload signal and set again after it, whatever its
    // receivers did to the list.
    const int current = currentRemoteRow();
    emit remotesReloadRequested();
    restoreRemoteRow(current);
}

void ReceiverWindow::resetSelectedCodes()
{
    const QString title = tr("Inizializzazione telecomandi");
    // Only an explicit No stops here; any other answer goes on.
    if (m_services.showMessage(tr("Inizializzare il codice dei telecomandi selezionati ?"), title,
                               Messages::Style::QuestionYesNo) == Messages::Answer::No)
        return;

    // The selection is read from the state's flags, not from the list; bindState keeps every tick
    // in the state, so the two agree.
    QList<int> selected;
    const int current = currentRemoteRow();
    for (int remote = 1; remote <= ReceiverKeys::RemoteCount; ++remote) {
        if (m_state.isEnabled(remote))
            selected.append(remote);
    }
    const auto counter = selected.size();
    // The reset is asked only with at least one remote; with none, the user is told to select some
    // first.
    if (counter > 0)
        emit codesResetRequested(selected);
    restoreRemoteRow(current);

    if (counter == 0)
        m_services.showMessage(tr("Attenzione: Per inizializzare i telecomandi occore selezionarli prima "
                                  "di attivare la procedura."),
                               title, Messages::Style::InformationOk);
    else
        m_services.showMessage(
            tr("I telecomandi selezionati sono stati inizializzati e pertanto potrebbero aver "
               "temporaneamente perso la loro funzionalità. Per ripristinarne la funzionalità attivare la "
               "relativa procedura su ciascun telecomando."),
            title, Messages::Style::InformationOk);
}

// ---- Configuration -------------------------------------------------------------------------------

void ReceiverWindow::unlockConfiguration()
{
    // A No leaves reception as it is and the window locked; any other answer asks reception to
    // close, then unlocks the fields.
    if (m_services.showMessage(tr("Attivare la procedura di configurazione del ricevitore ?"),
                               tr("Configurazione del ricevitore"),
                               Messages::Style::QuestionYesNo) == Messages::Answer::No)
        return;

    emit receptionCloseRequested();
    setConfigurationUnlocked(true);
}

// The two window states differ only here: the configuration fields and the reset button against
// the channel buttons and the listening commands.
void ReceiverWindow::setConfigurationUnlocked(bool unlocked)
{
    for (QLineEdit *field : m_ui.inputFields())
        field->setEnabled(unlocked);
    for (QPushButton *runChannel : m_ui.Cmd_Esegui)
        runChannel->setEnabled(!unlocked);
    m_ui.Cmd_ResetTelecomandi->setVisible(unlocked);
    m_ui.MenuRiconnetti->setEnabled(!unlocked);
    m_ui.MenuConfigura->setEnabled(!unlocked);
    m_ui.MenuSalvaConf->setEnabled(unlocked);
    // The key item needs a key ring as well; setKeyRing does not call this method, so a ring set
    // later is taken into account at the next lock or unlock.
    m_ui.MenuChiaveTelecomando->setEnabled(unlocked && m_keys);
}

// ---- Keyed remotes -------------------------------------------------------------------------------

void ReceiverWindow::setKeyRing(RemoteKeyRing *keys)
{
    m_keys = keys;
    // Every change of keys relabels the rows; the call below marks them at once.
    connect(keys, &RemoteKeyRing::keysChanged, this, &ReceiverWindow::markKeyedRemotes);
    markKeyedRemotes();
}

QString ReceiverWindow::remoteText(int remote) const
{
    // Example: remote 3 reads "Telecomando" with ReceiverKeys::remoteKey(3), and " (chiave)"
    // appended while the ring is usable and holds a key for 3.
    const QString text = tr("Telecomando %1").arg(ReceiverKeys::remoteKey(remote));
    if (m_keys && m_keys->usable() && m_keys->hasKey(remote))
        return text + QLatin1Char(' ') + tr("(chiave)");
    return text;
}

void ReceiverWindow::markKeyedRemotes()
{
    for (int row = 0; row < m_ui.Lst_Telecomandi->count(); ++row) {
        QListWidgetItem *item = m_ui.Lst_Telecomandi->item(row);
        const QString text = remoteText(row + 1);
        // Only changed labels are written; with signals blocked, setText raises no itemChanged,
        // which bindState would turn into a setEnabled for that row.
        if (item->text() != text) {
            const QSignalBlocker quiet(m_ui.Lst_Telecomandi); // the text alone: no flag changes
            item->setText(text);
        }
    }
}

void ReceiverWindow::openRemoteKey()
{
    const int row = currentRemoteRow();
    // Does nothing with no ring, no current row or the key item disabled, as while the window is
    // locked.
    if (!m_keys || row < 0 || !m_ui.MenuChiaveTelecomando->isEnabled())
        return;
    // The actions capture the ring pointer, not the window, except address, which reads the
    // window's current IP label and port text at the moment of enrolment.
    RemoteKeyRing *keys = m_keys;
    const auto address = [this] {
        // A port text that does not parse gives port 0.
        return std::pair{m_ui.Lab_IP[0]->text(), ReceiverKeys::portFromText(m_state.portText()).value_or(0)};
    };
    RemoteKeyDialog::Actions actions;
    actions.hasKey = [keys](int remote) { return keys->usable() && keys->hasKey(remote); };
    actions.enrol = [keys, address](int remote) {
        const auto [host, port] = address();
        Enrolment::Result result = Enrolment::enrol(keys->settingsPlace(), remote, host, port);
        keys->reload(); // marked in the list at once, not only when the folder's watch tells
        return result;
    };
    actions.revoke = [keys](int remote) {
        Enrolment::Result result = Enrolment::revoke(keys->settingsPlace(), remote);
        keys->reload();
        return result;
    };
    actions.showMessage = m_services.showMessage;
    // The dialog works on remote row + 1 and deletes itself once closed.
    auto *dialog = new RemoteKeyDialog(row + 1, std::move(actions), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ReceiverWindow::saveConfiguration()
{
    // The port text is corrected before the save signal, so the stored port is the corrected one;
    // the setText also reaches the state through bindState.
    m_ui.Txt_Porta->setText(ReceiverKeys::correctedPortText(m_ui.Txt_Porta->text()));
    // Stored in one replace of the file; start-up then runs again, this window's part included.
    emit configurationSaveRequested();

    // Start-up has just tried the saved port: the message says whether it listens.
    const QString title = tr("Salvataggio delle impostazioni");
    // A port that does not listen gets the error box with the system reason and, below 1024, the
    // ways out.
    if (!m_listening.listening) {
        m_services.showMessage(ListeningTexts::saveFailed(m_listening), title, Messages::Style::ErrorOk);
        return;
    }
    m_services.showMessage(tr("La configurazione del ricevitore è stata salvata ed il ricevitore è "
                              "attivo con le nuove impostazioni."),
                           title, Messages::Style::InformationOk);
}

// ---- Input fields --------------------------------------------------------------------------------

bool ReceiverWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QMainWindow::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        // Let the field take the focus first, then select its whole text so typing replaces it.
        field->event(event);
        field->selectAll();
        // Returning true marks the event handled, so the field does not get it a second time.
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keys other than Enter go on to the field untouched.
    if (!enter)
        return false;

    if (field == m_ui.Txt_Porta) {
        // Example: "70000" becomes "65535", "0" becomes "1", and the focus moves on to the first
        // channel command.
        m_ui.Txt_Porta->setText(InputFields::enteredNumber(m_ui.Txt_Porta->text(), 65535));
        m_ui.Txt_Chn[0]->setFocus(Qt::OtherFocusReason);
    } else if (field == m_ui.Txt_NumeroD) {
        // Receiver numbers are capped at 1048575 the same way; the focus stays in the field.
        m_ui.Txt_NumeroD->setText(InputFields::enteredNumber(m_ui.Txt_NumeroD->text(), 1048575));
    } else {
        // Enter in a channel field moves the focus to the next channel, and from the fourth back
        // to the port, closing a cycle with the port's own Enter.
        for (int i = 0; i < 4; ++i) {
            if (field == m_ui.Txt_Chn[i])
                (i >= 3 ? m_ui.Txt_Porta : m_ui.Txt_Chn[i + 1])->setFocus(Qt::OtherFocusReason);
        }
    }
    // Returning false lets the field process Enter as well, after any correction above.
    return false;
}

// ---- Notification area and About ----------------------------------------------------------------

void ReceiverWindow::activate(TrayIcon::IconEvent event)
{
    // Only a left press unhides the window; every event, pointer moves included, raises it and
    // asks for activation.
    if (event == TrayIcon::IconEvent::LeftPress)
        TrayIcon::setWindowHidden(*this, false);
    raise();
    activateWindow();
}

void ReceiverWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Pointer movement over the window's own surface activates it only while the receiver is the
    // active application already: window managers grant the activation, and taking the keyboard from
    // the program the user types in would be theft. Icon events activate always.
    if (QApplication::activeWindow())
        activate(TrayIcon::IconEvent::PointerMove);
    QMainWindow::mouseMoveEvent(event);
}

void ReceiverWindow::showAbout()
{
    // The window is disabled before About is shown; the About window is made once and reused on
    // later calls.
    setEnabled(false);
    if (!m_about)
        m_about = std::make_unique<AboutWindow>(this);
    m_about->show();
}
