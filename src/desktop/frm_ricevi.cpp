/*
 * Drives the receiver's main window. The constructor fills in missing services, builds the
 * controls and creates the CommandReceiver, giving it the window itself as the ReceiverControls it
 * reads at each arrival. Form_Load fills the controls from one reading of the settings file, locks
 * the configuration fields and starts listening; saving the configuration writes the file and runs
 * Form_Load again. The remote-list handlers read, save and reset both the check boxes and the
 * shared Generale::RollingCode table from the file. Configuration mode closes the receiver until
 * the new settings are saved.
 */
#include "desktop/frm_ricevi.h"

#include "desktop/appicons.h"
#include "desktop/autostart.h"
#include "desktop/desktoplog.h"
#include "desktop/frm_about.h"
#include "desktop/inputfields.h"
#include "netinfo/publicaddresslookup.h"
#include "reception/listener.h"
#include "settings/generale.h"
#include "settings/receiverkeys.h"
#include "settings/settingsfile.h"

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

Frm_Ricevi::Frm_Ricevi(Services services, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_services(std::move(services))
{
    // A caller may leave the tray and the code store empty. Defaults are made here, before the
    // receiver copies the code store below, so it never receives a null one.
    if (!m_services.tray)
        m_services.tray = std::make_shared<TrayIcona::SystemTray>();
    if (!m_services.codes)
        m_services.codes = std::make_shared<SettingsCodeStore>(&Generale::settingsFilePath);
    // The controls must exist before connectControls and Form_Load dereference the pointers held
    // in m_ui.
    m_ui.setupUi(this);

    CommandReceiver::Services reception;
    reception.clock = m_services.clock;
    reception.processStarter = m_services.processStarter;
    reception.soundPlayer = m_services.soundPlayer;
    reception.codes = m_services.codes;
    reception.applicationDir = QCoreApplication::applicationDirPath();
    // The receiver is given this window as its ReceiverControls. Through it, the receiver reads
    // the receiver number, remote flags, channel commands and sound on each arrival; the cast
    // picks the privately inherited base.
    m_receiver = std::make_unique<CommandReceiver>(std::move(reception), static_cast<const ReceiverControls &>(*this));
    m_publicAddress = std::make_unique<TCP_IP::PublicAddressLookup>();
    // Wiring comes last because it connects to signals of m_receiver and m_publicAddress, which
    // must already exist.
    connectControls();
}

Frm_Ricevi::~Frm_Ricevi() = default;

void Frm_Ricevi::connectControls()
{
    connect(m_ui.MenuEsci, &QAction::triggered, this, &Frm_Ricevi::MenuEsci_Click);
    // The indicator only shows what start-up read; choosing the item must not change it.
    connect(m_ui.MenuAvvioAuto, &QAction::triggered, this,
            [this] { m_ui.MenuAvvioAuto->setChecked(m_startsWithSession); });
    connect(m_ui.MenuRiconnetti, &QAction::triggered, this, &Frm_Ricevi::MenuRiconnetti_Click);
    connect(m_ui.MenuConfigura, &QAction::triggered, this, &Frm_Ricevi::MenuConfigura_Click);
    connect(m_ui.MenuSalvaConf, &QAction::triggered, this, &Frm_Ricevi::MenuSalvaConf_Click);
    connect(m_ui.MenuAbout, &QAction::triggered, this, &Frm_Ricevi::MenuAbout_Click);

    // n is captured by value, so each of the four buttons runs its own channel: button 2 calls
    // Cmd_Esegui_Click(2).
    for (int n = 0; n < 4; ++n)
        connect(m_ui.Cmd_Esegui[n], &QPushButton::clicked, this, [this, n] { Cmd_Esegui_Click(n); });
    connect(m_ui.Cmd_SelezionaTutto, &QPushButton::clicked, this, &Frm_Ricevi::Cmd_SelezionaTutto_Click);
    connect(m_ui.Cmd_DeselezionaTutto, &QPushButton::clicked, this, &Frm_Ricevi::Cmd_DeselezionaTutto_Click);
    connect(m_ui.Cmd_InvertiSelezione, &QPushButton::clicked, this, &Frm_Ricevi::Cmd_InvertiSelezione_Click);
    connect(m_ui.Cmd_ResetTelecomandi, &QPushButton::clicked, this, &Frm_Ricevi::Cmd_ResetTelecomandi_Click);
    connect(m_ui.Cmd_Rileggi, &QPushButton::clicked, this, &Frm_Ricevi::Cmd_Rileggi_Click);
    connect(m_ui.Cmd_Salva, &QPushButton::clicked, this, &Frm_Ricevi::Cmd_Salva_Click);

    // The window filters every input field's events, to select the text on focus and to move on
    // with Enter; see eventFilter.
    for (QLineEdit *field : m_ui.inputFields())
        field->installEventFilter(this);
    InputFields::keepToDigits(m_ui.Txt_Porta);
    InputFields::keepToDigits(m_ui.Txt_NumeroD);

    // Arrival frames are shown in Lab_Dati and the public address answer in Lab_IP[1]. Icon mouse
    // messages go to Form_MouseMove just as pointer movement does.
    connect(m_receiver.get(), &CommandReceiver::arrivalShown, m_ui.Lab_Dati, &QLabel::setText);
    connect(m_publicAddress.get(), &TCP_IP::PublicAddressLookup::answered, m_ui.Lab_IP[1], &QLabel::setText);
    connect(m_services.tray.get(), &TrayIcona::Tray::iconMessage, this, &Frm_Ricevi::Form_MouseMove);
}

// ---- Start-up and shut-down -------------------------------------------------------------------

void Frm_Ricevi::Form_Load()
{
    // One reading of the file for the whole start-up.
    const SettingsFile settings(Generale::settingsFilePath());
    // Every key is read from this one SettingsFile copy through ReceiverKeys::read.
    const auto setting = [&settings](ReceiverKeys::Key key) { return ReceiverKeys::read(settings, key); };

    m_ui.SSTab->setCurrentIndex(0);
    // Lab_IP index 0 holds the private address, 1 the public one and 2 the host name; both lookups
    // are given showMessage to report through.
    m_ui.Lab_IP[0]->setText(TCP_IP::LookUpPrivateAddress(*m_services.socketLayer, m_services.showMessage));
    m_ui.Lab_IP[1]->setText(TCP_IP::NoAddress); // until the page answers, asked once the port listens
    m_ui.Lab_IP[2]->setText(TCP_IP::LookUpHostName(*m_services.socketLayer, m_services.showMessage));

    m_ui.Txt_Porta->setText(setting(ReceiverKeys::Key::Port));
    m_ui.Lab_Dati->clear();
    for (int n = 0; n < 4; ++n)
        m_ui.Txt_Chn[n]->setText(setting(ReceiverKeys::channelKey(n)));

    // The list of remote controls, then their stored flags and codes.
    m_ui.Lst_Telecomandi->clear();
    // Form_Load runs again after each configuration save, so the list is cleared and rebuilt each
    // time. Check marks not saved with Salva are replaced by the file's values in readRemotes. Row
    // i holds remote i+1.
    for (int remote = 1; remote <= Generale::RemoteCount; ++remote) {
        auto *item = new QListWidgetItem(QStringLiteral("Telecomando ") + Generale::remoteKey(remote));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_ui.Lst_Telecomandi->addItem(item);
    }
    // readRemotes restores whatever row is current, so row 0 is made current first.
    m_ui.Lst_Telecomandi->setCurrentRow(0);
    // Needs the items just added, because setRemoteSelected skips rows that do not exist.
    readRemotes(settings);

    m_ui.Txt_NumeroD->setText(setting(ReceiverKeys::Key::ReceiverNumber));
    m_ui.Txt_Suono->setText(setting(ReceiverKeys::Key::Sound));
    // Seconds of silence after which a connection makes way for the next remote; missing means never.
    m_receiver->socket().setIdleTimeout(Listener::idleTimeoutFromText(setting(ReceiverKeys::Key::ConnectionTimeout)));
    // Start-up always leaves the configuration locked; MenuConfigura_Click is the only place here
    // that unlocks it.
    setConfigurationUnlocked(false);
    m_receiver->setRefusalLimit(Listener::refusalLimitFromText(setting(ReceiverKeys::Key::RefusalsPerMinute)));

    TrayIcona::CreateTrayMenu(*m_services.tray);
    TrayIcona::AddTrayIcon(*m_services.tray, AppIcons::tray());
    // The menu tick mirrors this value, and the MenuAvvioAuto handler puts it back whenever the
    // item is chosen.
    m_startsWithSession =
        TrayIcona::StartsWithWindows(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    m_ui.MenuAvvioAuto->setChecked(m_startsWithSession);
    // Hidden only behind an icon that is really there: otherwise nobody could reach or end the receiver.
    TrayIcona::SetWindowHidden(*this, m_startsWithSession && m_services.tray->isShown());

    // Listening starts on the port text just loaded into Txt_Porta.
    MenuRiconnetti_Click();

    // Never before listening: a slow or silent network must not hold the port closed. A new start-up
    // cancels the lookup still running.
    m_publicAddress->start(settings
                               .value(Generale::SectionReceiver,
                                      ReceiverKeys::entry(ReceiverKeys::Key::PublicAddressPage).name,
                                      m_services.publicAddressUrl)
                               .trimmed());

    // The tab strip starts with the focus, drawn as keyboard focus so that the user sees where it is.
    setAttribute(Qt::WA_KeyboardFocusChange);
    m_ui.SSTab->setFocus(Qt::OtherFocusReason);
}

void Frm_Ricevi::closeEvent(QCloseEvent *event)
{
    // Closing the window by any means ends the program; it never merely hides it.
    event->ignore();
    EndProgram();
}

void Frm_Ricevi::MenuEsci_Click()
{
    EndProgram();
}

void Frm_Ricevi::EndProgram()
{
    // Both exit paths end here; the tray helper receives the socket and the endProcess service.
    TrayIcona::EndProgram(*m_services.tray, m_receiver->socket(), m_services.endProcess);
}

// ---- Reception -----------------------------------------------------------------------------------

void Frm_Ricevi::MenuRiconnetti_Click()
{
    // Reconnecting reads the port from the field at the moment of the click, not from the file.
    m_receiver->startListening(m_ui.Txt_Porta->text());
}

void Frm_Ricevi::Winsock_ConnectionRequest(std::int32_t requestID)
{
    // The socket's events are forwarded unchanged to the receiver.
    m_receiver->connectionRequest(requestID);
}

void Frm_Ricevi::Winsock_Close()
{
    m_receiver->peerClosed();
}

void Frm_Ricevi::Winsock_DataArrival(std::int32_t bytesTotal)
{
    m_receiver->dataArrival(bytesTotal);
}

void Frm_Ricevi::Cmd_Esegui_Click(int index)
{
    m_receiver->runChannel(index);
}

QString Frm_Ricevi::receiverNumberText() const
{
    return m_ui.Txt_NumeroD->text();
}

bool Frm_Ricevi::isRemoteEnabled(int remote) const
{
    // Remotes are numbered from 1 and rows from 0, so remote 1 reads row 0. A number with no row
    // reads as disabled, because isRemoteSelected returns false for a missing item.
    return isRemoteSelected(remote - 1);
}

QString Frm_Ricevi::channelCommand(int channel) const
{
    // Channels outside 0 to 3 yield an empty command rather than indexing past Txt_Chn.
    return channel >= 0 && channel < 4 ? m_ui.Txt_Chn[channel]->text() : QString();
}

QString Frm_Ricevi::soundText() const
{
    return m_ui.Txt_Suono->text();
}

// ---- Remote-control table ------------------------------------------------------------------------

bool Frm_Ricevi::isRemoteSelected(int row) const
{
    const QListWidgetItem *item = m_ui.Lst_Telecomandi->item(row);
    // Only a check mark counts; the highlighted row plays no part.
    return item && item->checkState() == Qt::Checked;
}

void Frm_Ricevi::setRemoteSelected(int row, bool selected)
{
    if (QListWidgetItem *item = m_ui.Lst_Telecomandi->item(row))
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

int Frm_Ricevi::currentRemoteRow() const
{
    return m_ui.Lst_Telecomandi->currentRow();
}

void Frm_Ricevi::restoreRemoteRow(int row)
{
    m_ui.Lst_Telecomandi->setCurrentRow(row);
}

void Frm_Ricevi::SetAllSelected(bool flag)
{
    // The current row is taken before the loop and put back after it, so the highlight stays where
    // the user left it.
    const int current = currentRemoteRow();
    for (int i = 0; i < m_ui.Lst_Telecomandi->count(); ++i)
        setRemoteSelected(i, flag);
    restoreRemoteRow(current);
}

void Frm_Ricevi::Cmd_SelezionaTutto_Click()
{
    SetAllSelected(true);
}

void Frm_Ricevi::Cmd_DeselezionaTutto_Click()
{
    SetAllSelected(false);
}

void Frm_Ricevi::Cmd_InvertiSelezione_Click()
{
    const int current = currentRemoteRow();
    for (int i = 0; i < m_ui.Lst_Telecomandi->count(); ++i)
        setRemoteSelected(i, !isRemoteSelected(i));
    restoreRemoteRow(current);
}

void Frm_Ricevi::Cmd_Salva_Click()
{
    // Every flag in one replace of the file: a crash or a full disk keeps the old table or the new one.
    SettingsFile settings(Generale::settingsFilePath());
    // Row i is stored under remoteKey(i + 1) as "1" or "0"; nothing reaches the disk until commit.
    for (int i = 0; i < m_ui.Lst_Telecomandi->count(); ++i)
        settings.setValue(Generale::SectionRemotes, Generale::remoteKey(i + 1),
                          isRemoteSelected(i) ? QStringLiteral("1") : QStringLiteral("0"));
    settings.commit();
}

void Frm_Ricevi::Cmd_Rileggi_Click()
{
    readRemotes(SettingsFile(Generale::settingsFilePath()));
}

void Frm_Ricevi::readRemotes(const SettingsFile &settings)
{
    const int current = currentRemoteRow();
    // The count is capped at RemoteCount, so the index into Generale::RollingCode stays inside the
    // table even if the list had more rows.
    const int count = std::min<int>(m_ui.Lst_Telecomandi->count(), Generale::RemoteCount);
    for (int i = 0; i < count; ++i) {
        const QString key = Generale::remoteKey(i + 1);
        setRemoteSelected(i, Generale::readsAsEnabled(
                                 settings.value(Generale::SectionRemotes, key, ReceiverKeys::RemoteEnabledDefault)));
        // The stored rolling code is parsed by rollingCodeReading, which is also given the value
        // already in memory; its result replaces the shared table entry.
        auto &code = Generale::RollingCode[static_cast<std::size_t>(i)];
        code = Generale::rollingCodeReading(
            settings.value(Generale::SectionRollingCode, key, ReceiverKeys::RollingCodeDefault), code);
    }
    restoreRemoteRow(current);
}

void Frm_Ricevi::Cmd_ResetTelecomandi_Click()
{
    const QString title = QStringLiteral("Inizializzazione telecomandi");
    // Answering No leaves both the file and the table untouched.
    if (m_services.showMessage(QStringLiteral("Inizializzare il codice dei telecomandi selezionati ?"), title,
                               Messages::QuestionYesNo) == Messages::No)
        return;

    int counter = 0;
    const int current = currentRemoteRow();
    SettingsFile settings(Generale::settingsFilePath());
    const int count = std::min<int>(m_ui.Lst_Telecomandi->count(), Generale::RemoteCount);
    // Only checked rows are reset to 1, in the file and in the in-memory table alike; counter
    // records how many.
    for (int i = 0; i < count; ++i) {
        if (!isRemoteSelected(i))
            continue;
        ++counter;
        settings.setValue(Generale::SectionRollingCode, Generale::remoteKey(i + 1), QStringLiteral("1"));
        Generale::RollingCode[static_cast<std::size_t>(i)] = 1;
    }
    // The file is committed even when no row was checked.
    settings.commit();
    restoreRemoteRow(current);

    // With nothing checked the user is told to select remotes first; otherwise the user is told
    // how to restore the remotes just reset.
    if (counter == 0)
        m_services.showMessage(QStringLiteral("Attenzione: Per inizializzare i telecomandi occore selezionarli prima "
                                              "di attivare la procedura."),
                               title, Messages::InformationOk);
    else
        m_services.showMessage(
            QStringLiteral("I telecomandi selezionati sono stati inizializzati e pertanto potrebbero aver "
                           "temporaneamente perso la loro funzionalità. Per ripristinarne la funzionalità attivare la "
                           "relativa procedura su ciascun telecomando."),
            title, Messages::InformationOk);
}

// ---- Configuration -------------------------------------------------------------------------------

void Frm_Ricevi::MenuConfigura_Click()
{
    if (m_services.showMessage(QStringLiteral("Attivare la procedura di configurazione del ricevitore ?"),
                               QStringLiteral("Configurazione del ricevitore"),
                               Messages::QuestionYesNo) == Messages::No)
        return;

    // Listening stops before the fields unlock, so no arrival is judged against half-edited
    // channel commands or a half-edited receiver number.
    m_receiver->close();
    setConfigurationUnlocked(true);
}

// The two window states differ only here: the configuration fields and the reset button against
// the channel buttons and the listening commands.
void Frm_Ricevi::setConfigurationUnlocked(bool unlocked)
{
    for (QLineEdit *field : m_ui.inputFields())
        field->setEnabled(unlocked);
    for (QPushButton *runChannel : m_ui.Cmd_Esegui)
        runChannel->setEnabled(!unlocked);
    m_ui.Cmd_ResetTelecomandi->setVisible(unlocked);
    m_ui.MenuRiconnetti->setEnabled(!unlocked);
    m_ui.MenuConfigura->setEnabled(!unlocked);
    m_ui.MenuSalvaConf->setEnabled(unlocked);
}

void Frm_Ricevi::MenuSalvaConf_Click()
{
    // The port text is corrected first, so the value written to the file is the one Form_Load will
    // listen on.
    m_ui.Txt_Porta->setText(Listener::correctedPortText(m_ui.Txt_Porta->text()));

    // The whole configuration in one replace of the file.
    SettingsFile settings(Generale::settingsFilePath());
    using ReceiverKeys::Key;
    ReceiverKeys::write(settings, Key::Port, m_ui.Txt_Porta->text());
    for (int n = 0; n < 4; ++n)
        ReceiverKeys::write(settings, ReceiverKeys::channelKey(n), m_ui.Txt_Chn[n]->text());
    ReceiverKeys::write(settings, Key::ReceiverNumber, m_ui.Txt_NumeroD->text());
    ReceiverKeys::write(settings, Key::Sound, m_ui.Txt_Suono->text());
    // Only the port, the four channel commands, the receiver number and the sound are written
    // here, all in one commit.
    settings.commit();

    // Form_Load rereads the file just committed, locks the fields again and restarts listening on
    // the saved port.
    Form_Load();

    m_services.showMessage(QStringLiteral("La configurazione del ricevitore è stata salvata ed il ricevitore è "
                                          "attivo con le nuove impostazioni."),
                           QStringLiteral("Salvataggio delle impostazioni"), Messages::InformationOk);
}

// ---- Input fields --------------------------------------------------------------------------------

bool Frm_Ricevi::eventFilter(QObject *watched, QEvent *event)
{
    // Only line edits are handled here; every other watched object goes to the base class.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QMainWindow::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        // Let the field take the focus first, then select its whole text so typing replaces it.
        field->event(event);
        field->selectAll();
        // The event was already delivered by hand, so returning true keeps it from reaching the
        // field twice.
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Other keys return false and reach the field unchanged.
    if (!enter)
        return false;

    if (field == m_ui.Txt_Porta) {
        // On Enter the port is normalised by enteredNumber with limit 65535, and focus moves to
        // the first channel field.
        m_ui.Txt_Porta->setText(InputFields::enteredNumber(m_ui.Txt_Porta->text(), 65535));
        m_ui.Txt_Chn[0]->setFocus(Qt::OtherFocusReason);
    } else if (field == m_ui.Txt_NumeroD) {
        // The receiver number is normalised with its own limit and keeps the focus.
        m_ui.Txt_NumeroD->setText(InputFields::enteredNumber(m_ui.Txt_NumeroD->text(), 1048575));
    } else {
        // Enter in channel field i moves the focus to field i + 1; the last one, index 3, wraps to
        // the port field.
        for (int i = 0; i < 4; ++i) {
            if (field == m_ui.Txt_Chn[i])
                (i >= 3 ? m_ui.Txt_Porta : m_ui.Txt_Chn[i + 1])->setFocus(Qt::OtherFocusReason);
        }
    }
    // Enter is still passed on to the field after the handling above.
    return false;
}

// ---- Notification area and About ----------------------------------------------------------------

void Frm_Ricevi::Form_MouseMove(int message)
{
    // Left button down on the icon shows the window. Right button up opens the tray menu and gives
    // it EndProgram to call. For these and any other message the window is then raised and
    // activated.
    if (message == TrayIcona::MessageLeftDown)
        TrayIcona::SetWindowHidden(*this, false);
    else if (message == TrayIcona::MessageRightUp)
        TrayIcona::ShowTrayMenu(*m_services.tray, *this, [this] { EndProgram(); });
    raise();
    activateWindow();
}

void Frm_Ricevi::mouseMoveEvent(QMouseEvent *event)
{
    // Pointer movement over the window's own surface activates it only while the receiver is the
    // active application already: window managers grant the activation, and taking the keyboard from
    // the program the user types in would be theft. Icon events activate always.
    if (QApplication::activeWindow())
        Form_MouseMove(qRound(event->position().x()));
    // The base handler still runs, so normal mouse handling is kept.
    QMainWindow::mouseMoveEvent(event);
}

void Frm_Ricevi::MenuAbout_Click()
{
    // The main window stays disabled while About is shown; per Frm_About, it gets its input back
    // when that window is hidden.
    setEnabled(false);
    // The About window is made once and reused; later clicks only show it again.
    if (!m_about)
        m_about = std::make_unique<Frm_About>(this);
    m_about->show();
}
