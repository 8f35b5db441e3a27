#include "desktop/frm_ricevi.h"

#include "frame/commandframe.h"
#include "desktop/frm_about.h"
#include "settings/generale.h"
#include "reception/listener.h"
#include "settings/numbers.h"
#include "reception/winsock.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

// Resources of a static library must be registered by hand, outside any namespace.
static void initDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
}

namespace {

const QString RejectionText = QStringLiteral("Richiesta errata");
constexpr qsizetype MaxShownDataLength = 256;

// Geometry is laid out in twips, 15 to a pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

// Rows inside a tab are given from the top of the tab control; the tab strip takes this much of it.
constexpr int TabStripHeight = 22;
constexpr int FieldHeight = 21;

QRect tabRect(int leftTwips, int topTwips, int widthTwips, int height = FieldHeight)
{
    return {px(leftTwips), px(topTwips) - TabStripHeight - 1, px(widthTwips), height};
}

QLabel *captionLabel(QWidget *parent, const QString &name, const QString &text, QRect geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A box that only the program writes: white, single border, grey text; never focused. Drawn from
// the palette rather than a style sheet: the frame label is repainted for every arrival.
QLabel *valueField(QWidget *parent, const QString &name, const QString &toolTip, QRect geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText); // frames and names are shown, never interpreted
    label->setToolTip(toolTip);
    label->setAccessibleName(toolTip);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setIndent(2);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x6d, 0x6d, 0x6d)); // grey text, and the border
    label->setPalette(palette);
    return label;
}

QLineEdit *textBox(QWidget *parent, const QString &name, const QString &toolTip, const QString &accessibleName,
                   QRect geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setToolTip(toolTip);
    edit->setAccessibleName(accessibleName);
    return edit;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip,
                    QRect geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setToolTip(toolTip);
    b->setAccessibleName(caption == QLatin1String(">") ? toolTip : caption);
    b->setAutoDefault(false);
    return b;
}

// An etched separator: a grey line with a white one right below it.
void separator(QWidget *parent, const QString &darkName, const QString &lightName, int topTwips)
{
    const int y = px(topTwips) - TabStripHeight;
    for (const auto &[name, colour, offset] : {std::tuple{darkName, QStringLiteral("#808080"), 0},
                                              std::tuple{lightName, QStringLiteral("#ffffff"), 1}}) {
        auto *line = new QFrame(parent);
        line->setObjectName(name);
        line->setGeometry(px(240), y + offset, px(5760) - px(240), 1);
        line->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
    }
}

} // namespace

Frm_Ricevi::Frm_Ricevi(Services services, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
    , m_winsock(std::make_unique<Winsock>())
{
    initDesktopResources();
    if (!m_services.tray)
        m_services.tray = std::make_shared<TrayIcona::SystemTray>();
    setObjectName(QStringLiteral("Frm_Ricevi"));
    setWindowTitle(AppInfo::WindowCaption);
    setWindowIcon(QIcon(QStringLiteral(":/quorvantel/semaforo.svg")));
    buildMenus();
    buildControls();

    connect(m_winsock.get(), &Winsock::ConnectionRequest, this, &Frm_Ricevi::Winsock_ConnectionRequest);
    connect(m_winsock.get(), &Winsock::DataArrival, this, &Frm_Ricevi::Winsock_DataArrival);
    connect(m_winsock.get(), &Winsock::Closed, this, &Frm_Ricevi::Winsock_Close);
    connect(m_services.tray.get(), &TrayIcona::Tray::iconMessage, this, &Frm_Ricevi::Form_MouseMove);
}

Frm_Ricevi::~Frm_Ricevi() = default;

void Frm_Ricevi::buildMenus()
{
    auto action = [this](QMenu *menu, const QString &name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto separatorAction = [](QMenu *menu, const QString &name) { menu->addSeparator()->setObjectName(name); };

    QMenu *menuFile = menuBar()->addMenu(QStringLiteral("&File"));
    menuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuEsci = action(menuFile, QStringLiteral("MenuEsci"), QStringLiteral("Esci"));

    QMenu *menuOpzioni = menuBar()->addMenu(QStringLiteral("&Opzioni"));
    menuOpzioni->setObjectName(QStringLiteral("MenuOpzioni"));
    MenuAvvioAuto = action(menuOpzioni, QStringLiteral("MenuAvvioAuto"), QStringLiteral("Avvio Automatico"));
    MenuAvvioAuto->setCheckable(true);
    separatorAction(menuOpzioni, QStringLiteral("MenuNull0"));
    MenuCreaCollegamento = action(menuOpzioni, QStringLiteral("MenuCreaCollegamento"),
                                  QStringLiteral("Crea collegamento sul desktop"));
    MenuEliminaCollegamento = action(menuOpzioni, QStringLiteral("MenuEliminaCollegamento"),
                                     QStringLiteral("Elimina collegamento dal desktop"));
    separatorAction(menuOpzioni, QStringLiteral("MenuNull1"));
    MenuRiconnetti = action(menuOpzioni, QStringLiteral("MenuRiconnetti"), QStringLiteral("Inizializza comunicazione"));
    MenuConfigura = action(menuOpzioni, QStringLiteral("MenuConfigura"), QStringLiteral("Configura il ricevitore"));
    MenuSalvaConf = action(menuOpzioni, QStringLiteral("MenuSalvaConf"), QStringLiteral("Salva la configurazione"));

    QMenu *menuAbout0 = menuBar()->addMenu(QStringLiteral("&?"));
    menuAbout0->setObjectName(QStringLiteral("MenuAbout0"));
    MenuAbout = action(menuAbout0, QStringLiteral("MenuAbout"), QStringLiteral("Informazioni  su..."));

    connect(MenuEsci, &QAction::triggered, this, &Frm_Ricevi::MenuEsci_Click);
    // The indicator only shows what start-up read; choosing the item must not change it.
    connect(MenuAvvioAuto, &QAction::triggered, this, [this] { MenuAvvioAuto->setChecked(m_startsWithSession); });
    connect(MenuRiconnetti, &QAction::triggered, this, &Frm_Ricevi::MenuRiconnetti_Click);
    connect(MenuConfigura, &QAction::triggered, this, &Frm_Ricevi::MenuConfigura_Click);
    connect(MenuSalvaConf, &QAction::triggered, this, &Frm_Ricevi::MenuSalvaConf_Click);
    connect(MenuAbout, &QAction::triggered, this, &Frm_Ricevi::MenuAbout_Click);
}

void Frm_Ricevi::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    central->setFixedSize(px(6240), px(4575));
    setCentralWidget(central);

    SSTab = new QTabWidget(central);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    SSTab->setGeometry(px(120), px(120), px(6015), px(4335));
    SSTab->addTab(buildTabReceiver(), QStringLiteral("Quorvantel"));
    SSTab->addTab(buildTabRemotes(), QStringLiteral("Telecomandi"));
    SSTab->addTab(buildTabCoding(), QStringLiteral("Codifica"));
    SSTab->setAccessibleName(QStringLiteral("Schede del ricevitore"));

    // Keyboard order across the tabs; Qt skips whatever is hidden or disabled.
    const QList<QWidget *> order{SSTab,          Txt_Porta,          Txt_Chn[0],           Cmd_Esegui[0],
                                 Txt_Chn[1],     Cmd_Esegui[1],      Txt_Chn[2],           Cmd_Esegui[2],
                                 Txt_Chn[3],     Cmd_Esegui[3],      Lst_Telecomandi,      Cmd_SelezionaTutto,
                                 Cmd_DeselezionaTutto, Cmd_InvertiSelezione, Cmd_ResetTelecomandi, Cmd_Rileggi,
                                 Cmd_Salva,      Txt_NumeroD,        Txt_Suono};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QLineEdit *field : {Txt_Porta, Txt_Chn[0], Txt_Chn[1], Txt_Chn[2], Txt_Chn[3], Txt_NumeroD, Txt_Suono})
        field->installEventFilter(this);

    // The whole window is fixed: no resizing, no maximising.
    setMouseTracking(true);
    central->setMouseTracking(true);
    setFixedSize(central->width(), central->height() + menuBar()->sizeHint().height());
}

QWidget *Frm_Ricevi::buildTabReceiver()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabQuorvantel"));
    const QFontMetrics metrics(font());

    static const char *const ordinals[] = {"primo", "secondo", "terzo", "quarto"};
    QStringList channelCaptions;
    for (int n = 0; n < 4; ++n)
        channelCaptions.append(QStringLiteral("Funzione %1° canale:").arg(n + 1));
    int captionWidth = 0;
    for (const QString &caption : channelCaptions + QStringList{QStringLiteral("Indirizzo IP privato:"),
                                                                QStringLiteral("Indirizzo IP pubblico:"),
                                                                QStringLiteral("Frame in arrivo:")})
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(caption));

    // Fields start where the layout puts them, or further right where the captions need it in the
    // desktop's font; right edges stay put.
    const int captionLeft = px(240);
    const int fieldLeft = std::max(px(1800), captionLeft + captionWidth + 8);
    const int rightEdge = px(1800) + px(3975);
    const int buttonLeft = px(5280);
    const int portLeft = rightEdge - px(855);
    const int portCaptionWidth = metrics.horizontalAdvance(QStringLiteral("Porta:")) + 4;
    const int addressRight = portLeft - portCaptionWidth - 8;
    const auto span = [](int left, int topTwips, int right) { return QRect(left, tabRect(0, topTwips, 0).top(), right - left, FieldHeight); };

    const int hostLeft = std::max(px(840), captionLeft + metrics.horizontalAdvance(QStringLiteral("Host:")) + 8);
    captionLabel(tab, QStringLiteral("Lab_Server(3)"), QStringLiteral("Host:"), span(captionLeft, 600, hostLeft));
    Lab_IP[2] = valueField(tab, QStringLiteral("Lab_IP(2)"), QStringLiteral("Nome del computer"),
                           span(hostLeft, 600, hostLeft + px(2775)));
    captionLabel(tab, QStringLiteral("Lab_Server(2)"), QStringLiteral("Indirizzo IP privato:"),
                 span(captionLeft, 960, fieldLeft));
    Lab_IP[0] = valueField(tab, QStringLiteral("Lab_IP(0)"), QStringLiteral("Indirizzo IP privato"),
                           span(fieldLeft, 960, addressRight));
    captionLabel(tab, QStringLiteral("Lab_Server(0)"), QStringLiteral("Indirizzo IP pubblico:"),
                 span(captionLeft, 1320, fieldLeft));
    Lab_IP[1] = valueField(tab, QStringLiteral("Lab_IP(1)"), QStringLiteral("Indirizzo IP pubblico (internet)"),
                           span(fieldLeft, 1320, addressRight));
    auto *portCaption = captionLabel(tab, QStringLiteral("Lab_Server(1)"), QStringLiteral("Porta:"),
                                     span(portLeft - portCaptionWidth - 2, 1320, portLeft - 2));
    portCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Txt_Porta = textBox(tab, QStringLiteral("Txt_Porta"),
                        QStringLiteral("Numero della porta di comunicazione. Sona validi i valori da 1 a 65535"),
                        QStringLiteral("Porta"), span(portLeft, 1320, rightEdge));

    separator(tab, QStringLiteral("Lin_Ric(0)"), QStringLiteral("Lin_Ric(1)"), 1830);
    captionLabel(tab, QStringLiteral("Lab_Server(8)"), QStringLiteral("Frame in arrivo:"),
                 span(captionLeft, 2040, fieldLeft));
    Lab_Dati = valueField(tab, QStringLiteral("Lab_Dati"), QStringLiteral("Codice arrivato dal telecomando"),
                          span(fieldLeft, 2040, rightEdge));
    separator(tab, QStringLiteral("Lin_Ric(3)"), QStringLiteral("Lin_Ric(2)"), 2450);

    for (int n = 0; n < 4; ++n) {
        const int top = 2640 + 360 * n;
        const QString &caption = channelCaptions[n];
        captionLabel(tab, QStringLiteral("Lab_Server(%1)").arg(4 + n), caption, span(captionLeft, top, fieldLeft));
        Txt_Chn[n] = textBox(tab, QStringLiteral("Txt_Chn(%1)").arg(n),
                             QStringLiteral("Programma che si attiva alla pressione del %1 tasto sul telecomando")
                                 .arg(QLatin1String(ordinals[n])),
                             caption.chopped(1), span(fieldLeft, top, buttonLeft - 6));
        Cmd_Esegui[n] = button(tab, QStringLiteral("Cmd_Esegui(%1)").arg(n), QStringLiteral(">"),
                               QStringLiteral("Esegui la funzione associata al %1 canale").arg(QLatin1String(ordinals[n])),
                               span(buttonLeft, top, rightEdge));
        connect(Cmd_Esegui[n], &QPushButton::clicked, this, [this, n] { Cmd_Esegui_Click(n); });
    }
    return tab;
}

QWidget *Frm_Ricevi::buildTabRemotes()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabTelecomandi"));

    struct ButtonSpec {
        QPushButton **target;
        const char *name;
        const char *caption;
        const char *toolTip;
        void (Frm_Ricevi::*handler)();
    };
    const ButtonSpec specs[] = {
        {&Cmd_SelezionaTutto, "Cmd_SelezionaTutto", "Seleziona Tutto", "Seleziona tutti gli elementi della lista",
         &Frm_Ricevi::Cmd_SelezionaTutto_Click},
        {&Cmd_DeselezionaTutto, "Cmd_DeselezionaTutto", "Deseleziona tutto",
         "Deseleziona tutti gli elementi della lista", &Frm_Ricevi::Cmd_DeselezionaTutto_Click},
        {&Cmd_InvertiSelezione, "Cmd_InvertiSelezione", "Inverti selezione",
         "Inverte la selezione degli elementi della lista", &Frm_Ricevi::Cmd_InvertiSelezione_Click},
        {&Cmd_ResetTelecomandi, "Cmd_ResetTelecomandi", "Inizializza Telecomandi",
         "Inizializza il rolling code dei telecomandi selezionati", &Frm_Ricevi::Cmd_ResetTelecomandi_Click},
        {&Cmd_Rileggi, "Cmd_Rileggi", "Rileggi", "Carica le impostazioni salvate", &Frm_Ricevi::Cmd_Rileggi_Click},
        {&Cmd_Salva, "Cmd_Salva", "Salva", "Salva le impostazioni", &Frm_Ricevi::Cmd_Salva_Click},
    };

    // The button column keeps its right edge and widens into the list where a caption needs it.
    const QFontMetrics metrics(font());
    int buttonWidth = px(1815);
    for (const ButtonSpec &entry : specs)
        buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(QString::fromUtf8(entry.caption)) + 20);
    const int buttonLeft = px(3960) + px(1815) - buttonWidth;
    const int listRight = std::min(px(240) + px(3375), buttonLeft - 16);

    Lst_Telecomandi = new QListWidget(tab);
    Lst_Telecomandi->setObjectName(QStringLiteral("Lst_Telecomandi"));
    Lst_Telecomandi->setGeometry(px(240), tabRect(0, 600, 0).top(), listRight - px(240), px(3435));
    Lst_Telecomandi->setToolTip(QStringLiteral("Stato dei telecomandi associati al ricevitore"));
    Lst_Telecomandi->setAccessibleName(QStringLiteral("Telecomandi"));
    Lst_Telecomandi->setSelectionMode(QAbstractItemView::SingleSelection);

    int top = 600;
    for (const ButtonSpec &entry : specs) {
        *entry.target = button(tab, QString::fromUtf8(entry.name), QString::fromUtf8(entry.caption),
                              QString::fromUtf8(entry.toolTip),
                              QRect(buttonLeft, tabRect(0, top, 0).top(), buttonWidth, px(495)));
        connect(*entry.target, &QPushButton::clicked, this, entry.handler);
        top += 600;
    }
    return tab;
}

QWidget *Frm_Ricevi::buildTabCoding()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabCodifica"));
    const QFontMetrics metrics(font());
    const QString numberCaption = QStringLiteral("Numero del ricevitore:");
    const int numberLeft = std::max(px(3000), px(1200) + metrics.horizontalAdvance(numberCaption) + 8);
    const int soundLeft = std::max(px(1920), px(1200) + metrics.horizontalAdvance(QStringLiteral("Suono:")) + 8);
    const int rightEdge = px(1920) + px(2775);

    captionLabel(tab, QStringLiteral("Lab_Avanzate(0)"), numberCaption,
                 tabRect(1200, 1200, 0).adjusted(0, 0, numberLeft - px(1200), 0));
    Txt_NumeroD = textBox(tab, QStringLiteral("Txt_NumeroD"),
                          QStringLiteral("Numero del ricevitore. Sono validi i valori da 1 a 1048575"),
                          QStringLiteral("Numero del ricevitore"),
                          QRect(numberLeft, tabRect(0, 1200, 0).top(), rightEdge - numberLeft, FieldHeight));
    separator(tab, QStringLiteral("Lin_Cod(0)"), QStringLiteral("Lin_Cod(1)"), 2280);
    captionLabel(tab, QStringLiteral("Lab_Telecomando(5)"), QStringLiteral("Suono:"),
                 tabRect(1200, 3120, 0).adjusted(0, 0, soundLeft - px(1200), 0));
    Txt_Suono = textBox(tab, QStringLiteral("Txt_Suono"), QStringLiteral("File sonoro per tasto premuto"),
                        QStringLiteral("Suono"),
                        QRect(soundLeft, tabRect(0, 3120, 0).top(), rightEdge - soundLeft, FieldHeight));
    return tab;
}

// ---- Start-up and shut-down -------------------------------------------------------------------

void Frm_Ricevi::Form_Load()
{
    const QString file = Generale::settingsFilePath();
    const auto setting = [&file](const QString &key, const QString &defaultValue) {
        return Generale::ReadSetting(Generale::SectionReceiver, key, defaultValue, file).trimmed();
    };
    const auto showLabel = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->repaint();
    };

    SSTab->setCurrentIndex(0);
    showLabel(Lab_IP[0], TCP_IP::LookUpPrivateAddress(*m_services.socketLayer, m_services.showMessage));
    showLabel(Lab_IP[1], TCP_IP::LookUpPublicAddress(m_services.publicAddressUrl, QCoreApplication::applicationDirPath()));
    showLabel(Lab_IP[2], TCP_IP::LookUpHostName(*m_services.socketLayer, m_services.showMessage));

    Txt_Porta->setText(setting(QStringLiteral("Porta"), QStringLiteral("100")));
    Txt_Porta->repaint();
    showLabel(Lab_Dati, QString());

    for (int n = 0; n < 4; ++n)
        Txt_Chn[n]->setText(setting(QStringLiteral("CHN%1").arg(n + 1), QString()));
    // The list of remote controls, then their stored flags and codes.
    Lst_Telecomandi->clear();
    for (int remote = 1; remote <= Generale::RemoteCount; ++remote) {
        auto *item = new QListWidgetItem(QStringLiteral("Telecomando ") + Generale::remoteKey(remote));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        Lst_Telecomandi->addItem(item);
    }
    Lst_Telecomandi->setCurrentRow(0);
    Cmd_Rileggi_Click();

    Txt_NumeroD->setText(setting(QStringLiteral("ID_Dis"), QStringLiteral("1")));
    Txt_Suono->setText(setting(QStringLiteral("Suono"), QString()));
    // Seconds of silence after which a connection makes way for the next remote; missing means never.
    m_winsock->setIdleTimeout(Listener::idleTimeoutFromText(setting(QStringLiteral("TimeoutConnessione"), QString())));
    setConfigurationUnlocked(false);

    TrayIcona::CreateTrayMenu(*m_services.tray);
    TrayIcona::AddTrayIcon(*m_services.tray, windowIcon());
    m_startsWithSession =
        TrayIcona::StartsWithWindows(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    MenuAvvioAuto->setChecked(m_startsWithSession);
    // Hidden only behind an icon that is really there: otherwise nobody could reach or end the receiver.
    TrayIcona::SetWindowHidden(*this, m_startsWithSession && m_services.tray->isShown());

    MenuRiconnetti_Click();

    SSTab->setFocus();
    repaint();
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
    TrayIcona::EndProgram(*m_services.tray, *m_winsock, m_services.endProcess);
}

// ---- Reception -----------------------------------------------------------------------------------

void Frm_Ricevi::MenuRiconnetti_Click()
{
    Listener::startListening(*m_winsock, Txt_Porta->text());
}

void Frm_Ricevi::Winsock_ConnectionRequest(std::int32_t requestID)
{
    if (m_winsock->State() != Winsock::StateClosed)
        m_winsock->Close();
    m_winsock->Accept(requestID);
}

void Frm_Ricevi::Winsock_Close()
{
    m_winsock->Close();
    m_winsock->Listen();
}

void Frm_Ricevi::Winsock_DataArrival(std::int32_t bytesTotal)
{
    const QString received = m_winsock->GetData();
    // Shown as it came, but never more than the field can hold: a flood of bytes must not be laid
    // out as one giant caption.
    Lab_Dati->setText(received.left(MaxShownDataLength));
    Lab_Dati->repaint();

    const QTime now = m_services.clock ? m_services.clock() : QTime::currentTime();
    CommandFrame::Receiver receiver;
    receiver.receiverNumber = Numbers::leadingWholeNumber(Txt_NumeroD->text());
    receiver.isEnabled = [this](int remote) { return isRemoteSelected(remote - 1); };
    receiver.expectedCode = [](int remote) { return Generale::RollingCode[static_cast<std::size_t>(remote - 1)]; };
    receiver.nowMinute = now.hour() * 60 + now.minute();

    const CommandFrame::Verdict verdict = CommandFrame::judge(received, bytesTotal, receiver);
    if (!verdict.accepted()) {
        Lab_Dati->setText(RejectionText);
        Lab_Dati->repaint();
        return;
    }

    const int remote = verdict.fields.remoteIndex;
    Cmd_Esegui_Click(verdict.fields.channel);
    const QString sound = ChannelActions::acceptanceSoundPath(QCoreApplication::applicationDirPath(), Txt_Suono->text());
    if (!sound.isEmpty() && m_services.soundPlayer)
        m_services.soundPlayer->play(sound);
    Generale::WriteSetting(Generale::SectionRollingCode, Generale::remoteKey(remote), QString::number(verdict.nextCode),
                           Generale::settingsFilePath());
    Generale::RollingCode[static_cast<std::size_t>(remote - 1)] = verdict.nextCode;
    Lab_Dati->setText(QString());
    Lab_Dati->repaint();
}

void Frm_Ricevi::Cmd_Esegui_Click(int index)
{
    if (index < 0 || index > 3 || !m_services.processStarter)
        return;
    m_services.processStarter->start(Txt_Chn[index]->text());
}

// ---- Remote-control table ------------------------------------------------------------------------

bool Frm_Ricevi::isRemoteSelected(int row) const
{
    const QListWidgetItem *item = Lst_Telecomandi->item(row);
    return item && item->checkState() == Qt::Checked;
}

void Frm_Ricevi::setRemoteSelected(int row, bool selected)
{
    if (QListWidgetItem *item = Lst_Telecomandi->item(row))
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

int Frm_Ricevi::currentRemoteRow() const
{
    return Lst_Telecomandi->currentRow();
}

void Frm_Ricevi::restoreRemoteRow(int row)
{
    Lst_Telecomandi->setCurrentRow(row);
    Lst_Telecomandi->repaint();
}

void Frm_Ricevi::SetAllSelected(bool flag)
{
    const int current = currentRemoteRow();
    for (int i = 0; i < Lst_Telecomandi->count(); ++i)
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
    for (int i = 0; i < Lst_Telecomandi->count(); ++i)
        setRemoteSelected(i, !isRemoteSelected(i));
    restoreRemoteRow(current);
}

void Frm_Ricevi::Cmd_Salva_Click()
{
    const QString file = Generale::settingsFilePath();
    for (int i = 0; i < Lst_Telecomandi->count(); ++i)
        Generale::WriteSetting(Generale::SectionRemotes, Generale::remoteKey(i + 1),
                               isRemoteSelected(i) ? QStringLiteral("1") : QStringLiteral("0"), file);
    Lst_Telecomandi->repaint();
}

void Frm_Ricevi::Cmd_Rileggi_Click()
{
    const int current = currentRemoteRow();
    const QString file = Generale::settingsFilePath();
    const int count = std::min<int>(Lst_Telecomandi->count(), Generale::RemoteCount);
    for (int i = 0; i < count; ++i) {
        const QString key = Generale::remoteKey(i + 1);
        setRemoteSelected(i, Generale::readsAsEnabled(
                                 Generale::ReadSetting(Generale::SectionRemotes, key, QStringLiteral("0"), file)));
        auto &code = Generale::RollingCode[static_cast<std::size_t>(i)];
        code = Generale::rollingCodeReading(
            Generale::ReadSetting(Generale::SectionRollingCode, key, QStringLiteral("1"), file), code);
    }
    restoreRemoteRow(current);
}

void Frm_Ricevi::Cmd_ResetTelecomandi_Click()
{
    const QString title = QStringLiteral("Inizializzazione telecomandi");
    if (m_services.showMessage(QStringLiteral("Inizializzare il codice dei telecomandi selezionati ?"), title,
                               Messages::QuestionYesNo) == Messages::No)
        return;

    int counter = 0;
    const int current = currentRemoteRow();
    const QString file = Generale::settingsFilePath();
    const int count = std::min<int>(Lst_Telecomandi->count(), Generale::RemoteCount);
    for (int i = 0; i < count; ++i) {
        if (!isRemoteSelected(i))
            continue;
        ++counter;
        Generale::WriteSetting(Generale::SectionRollingCode, Generale::remoteKey(i + 1), QStringLiteral("1"), file);
        Generale::RollingCode[static_cast<std::size_t>(i)] = 1;
    }
    restoreRemoteRow(current);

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
                               QStringLiteral("Configurazione del ricevitore"), Messages::QuestionYesNo)
        == Messages::No)
        return;

    m_winsock->Close();
    setConfigurationUnlocked(true);
}

// The two window states differ only here: the configuration fields and the reset button against
// the channel buttons and the listening commands.
void Frm_Ricevi::setConfigurationUnlocked(bool unlocked)
{
    for (QLineEdit *field : {Txt_Porta, Txt_Chn[0], Txt_Chn[1], Txt_Chn[2], Txt_Chn[3], Txt_NumeroD, Txt_Suono})
        field->setEnabled(unlocked);
    for (QPushButton *runChannel : Cmd_Esegui)
        runChannel->setEnabled(!unlocked);
    Cmd_ResetTelecomandi->setVisible(unlocked);
    MenuRiconnetti->setEnabled(!unlocked);
    MenuConfigura->setEnabled(!unlocked);
    MenuSalvaConf->setEnabled(unlocked);
    repaint();
}

void Frm_Ricevi::MenuSalvaConf_Click()
{
    // Each test reads the field afresh, as the corrections build on each other.
    if (!Numbers::numericValue(Txt_Porta->text()))
        Txt_Porta->setText(QStringLiteral("100"));
    if (Numbers::numericValue(Txt_Porta->text()).value_or(0) > 65535)
        Txt_Porta->setText(QStringLiteral("65535"));
    if (Numbers::numericValue(Txt_Porta->text()).value_or(0) < 1)
        Txt_Porta->setText(QStringLiteral("1"));

    const QString file = Generale::settingsFilePath();
    Generale::WriteSetting(Generale::SectionReceiver, QStringLiteral("Porta"), Txt_Porta->text(), file);
    for (int i = 0; i < 4; ++i)
        Generale::WriteSetting(Generale::SectionReceiver, QStringLiteral("CHN%1").arg(i + 1), Txt_Chn[i]->text(), file);
    Generale::WriteSetting(Generale::SectionReceiver, QStringLiteral("ID_Dis"), Txt_NumeroD->text(), file);
    Generale::WriteSetting(Generale::SectionReceiver, QStringLiteral("Suono"), Txt_Suono->text(), file);

    Form_Load();

    m_services.showMessage(QStringLiteral("La configurazione del ricevitore è stata salvata ed il ricevitore è "
                                          "attivo con le nuove impostazioni."),
                           QStringLiteral("Salvataggio delle impostazioni"), Messages::InformationOk);
}

// ---- Input fields --------------------------------------------------------------------------------

void Frm_Ricevi::numericFieldEnter(QLineEdit *field, std::int64_t upperBound)
{
    if (Numbers::leadingWholeNumber(field->text()) > upperBound)
        field->setText(QString::number(upperBound));
    if (Numbers::leadingWholeNumber(field->text()) < 1)
        field->setText(QStringLiteral("1"));
}

bool Frm_Ricevi::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QMainWindow::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        // Let the field take the focus first, then select its whole text so typing replaces it.
        field->event(event);
        field->selectAll();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool numeric = field == Txt_Porta || field == Txt_NumeroD;

    if (numeric && !enter) {
        const bool backspace = key->key() == Qt::Key_Backspace;
        const bool digit = key->text().size() == 1 && key->text().at(0).isDigit()
            && key->text().at(0).unicode() < 128 && !(key->modifiers() & Qt::ControlModifier);
        // A character key (text, or a Ctrl+letter control character) other than a digit or
        // Backspace is dropped; keys without a character (arrows, Delete, Tab) keep their job.
        const bool characterKey = (!key->text().isEmpty() && key->key() != Qt::Key_Tab
                                   && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Delete)
            || ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z);
        if (characterKey && !digit && !backspace)
            return true;
        return false;
    }
    if (!enter)
        return false;

    if (field == Txt_Porta) {
        numericFieldEnter(Txt_Porta, 65535);
        Txt_Chn[0]->setFocus(Qt::OtherFocusReason);
    } else if (field == Txt_NumeroD) {
        numericFieldEnter(Txt_NumeroD, 1048575);
    } else {
        for (int i = 0; i < 4; ++i) {
            if (field == Txt_Chn[i])
                (i >= 3 ? Txt_Porta : Txt_Chn[i + 1])->setFocus(Qt::OtherFocusReason);
        }
    }
    return false;
}

// ---- Notification area and About ----------------------------------------------------------------

void Frm_Ricevi::Form_MouseMove(int message)
{
    if (message == TrayIcona::MessageLeftDown)
        TrayIcona::SetWindowHidden(*this, false);
    else if (message == TrayIcona::MessageRightUp)
        TrayIcona::ShowTrayMenu(*m_services.tray, *this, [this] { EndProgram(); });
    raise();
    activateWindow();
}

void Frm_Ricevi::mouseMoveEvent(QMouseEvent *event)
{
    // Pointer movement over the window's own surface activates it, as icon events do.
    Form_MouseMove(qRound(event->position().x()));
    QMainWindow::mouseMoveEvent(event);
}

void Frm_Ricevi::MenuAbout_Click()
{
    setEnabled(false);
    repaint();
    if (!m_about)
        m_about = std::make_unique<Frm_About>(this);
    m_about->show();
    m_about->repaint();
}
