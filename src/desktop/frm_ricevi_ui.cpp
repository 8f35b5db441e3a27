/*
 * Builds every control of the receiver's main window in code and stores pointers to them in the
 * Frm_RiceviUi members that Frm_Ricevi later wires and reads. setupUi makes the menus, a fixed
 * client area and a tab control with three tabs. Each tab builder places its widgets at twip
 * positions converted by px, widening caption columns from the window font's metrics while right
 * edges stay fixed. The member pointers are valid only after setupUi, and the tab order can be set
 * only once all three tabs exist.
 */
#include "desktop/frm_ricevi_ui.h"

#include "settings/appinfo.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include <tuple>

namespace {

// Geometry is laid out in twips, 15 to a pixel.
constexpr int px(int twips)
{
    // Integer division truncates: px(1800) is 120, and px(250) is 16.
    return twips / 15;
}

// Rows inside a tab are given from the top of the tab control; the tab strip takes this much of it.
constexpr int TabStripHeight = 22;
// FieldHeight is in pixels, not twips.
constexpr int FieldHeight = 21;

QRect tabRect(int leftTwips, int topTwips, int widthTwips, int height = FieldHeight)
{
    // Rows inside a tab are given in twips from the top of the tab control, so the strip height
    // and one more pixel come off: tabRect(0, 600, 0) has top 40 − 22 − 1 = 17.
    return {px(leftTwips), px(topTwips) - TabStripHeight - 1, px(widthTwips), height};
}

QLabel *captionLabel(QWidget *parent, const QString &name, const QString &text, QRect geometry)
{
    // Parented to the tab, which owns and deletes it; the returned pointer is only needed where a
    // caller changes the label afterwards.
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
    // Without auto-fill, the white Window colour would not be painted behind the text.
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
    // A button captioned ">" gives a screen reader nothing to say, so its tool tip becomes the
    // accessible name; other buttons use their caption.
    b->setAccessibleName(caption == QLatin1String(">") ? toolTip : caption);
    b->setAutoDefault(false);
    return b;
}

// An etched separator: a grey line with a white one right below it.
void separator(QWidget *parent, const QString &darkName, const QString &lightName, int topTwips)
{
    // Unlike tabRect, no extra pixel is taken off: top 1830 gives y = 122 − 22 = 100, with the
    // light line at 101.
    const int y = px(topTwips) - TabStripHeight;
    for (const auto &[name, colour, offset] : {std::tuple{darkName, QStringLiteral("#808080"), 0},
                                              std::tuple{lightName, QStringLiteral("#ffffff"), 1}}) {
        auto *line = new QFrame(parent);
        line->setObjectName(name);
        // Both lines run from x 16 to x 384, a width of 368.
        line->setGeometry(px(240), y + offset, px(5760) - px(240), 1);
        line->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
    }
}

} // namespace

void Frm_RiceviUi::buildMenus(QMainWindow *window)
{
    auto action = [](QMenu *menu, const QString &name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto separatorAction = [](QMenu *menu, const QString &name) { menu->addSeparator()->setObjectName(name); };

    QMenu *menuFile = window->menuBar()->addMenu(QStringLiteral("&File"));
    menuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuEsci = action(menuFile, QStringLiteral("MenuEsci"), QStringLiteral("Esci"));

    QMenu *menuOpzioni = window->menuBar()->addMenu(QStringLiteral("&Opzioni"));
    menuOpzioni->setObjectName(QStringLiteral("MenuOpzioni"));
    MenuAvvioAuto = action(menuOpzioni, QStringLiteral("MenuAvvioAuto"), QStringLiteral("Avvio Automatico"));
    // Checkable so it can show a tick; Frm_Ricevi resets the tick after every trigger.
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

    QMenu *menuAbout0 = window->menuBar()->addMenu(QStringLiteral("&?"));
    menuAbout0->setObjectName(QStringLiteral("MenuAbout0"));
    MenuAbout = action(menuAbout0, QStringLiteral("MenuAbout"), QStringLiteral("Informazioni  su..."));

}

void Frm_RiceviUi::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("Frm_Ricevi"));
    window->setWindowTitle(AppInfo::WindowCaption);
    window->setWindowIcon(QIcon(QStringLiteral(":/quorvantel/semaforo.svg")));
    buildMenus(window);

    auto *central = new QWidget(window);
    central->setObjectName(QStringLiteral("ClientArea"));
    // The client area is fixed at 416 by 305 pixels; the tab control sits 8 px in from its corner
    // and measures 401 by 289.
    central->setFixedSize(px(6240), px(4575));
    window->setCentralWidget(central);

    SSTab = new QTabWidget(central);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    SSTab->setGeometry(px(120), px(120), px(6015), px(4335));
    // The tabs get the window font, so their builders measure captions in the font they will be
    // drawn in.
    SSTab->addTab(buildTabReceiver(window->font()), QStringLiteral("Quorvantel"));
    SSTab->addTab(buildTabRemotes(window->font()), QStringLiteral("Telecomandi"));
    SSTab->addTab(buildTabCoding(window->font()), QStringLiteral("Codifica"));
    SSTab->setAccessibleName(QStringLiteral("Schede del ricevitore"));

    // Keyboard order across the tabs; Qt skips whatever is hidden or disabled.
    const QList<QWidget *> order{SSTab,          Txt_Porta,          Txt_Chn[0],           Cmd_Esegui[0],
                                 Txt_Chn[1],     Cmd_Esegui[1],      Txt_Chn[2],           Cmd_Esegui[2],
                                 Txt_Chn[3],     Cmd_Esegui[3],      Lst_Telecomandi,      Cmd_SelezionaTutto,
                                 Cmd_DeselezionaTutto, Cmd_InvertiSelezione, Cmd_ResetTelecomandi, Cmd_Rileggi,
                                 Cmd_Salva,      Txt_NumeroD,        Txt_Suono};
    // Each widget is chained after the one before it, so the position in this list decides where a
    // new control falls in the keyboard order.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The whole window is fixed: no resizing, no maximising.
    window->setMouseTracking(true);
    // Mouse tracking on the window and the client area delivers move events without a pressed
    // button; Frm_Ricevi's mouseMoveEvent relies on this.
    central->setMouseTracking(true);
    // The menu bar's size hint is added to the height, so the client area keeps its full 305 px.
    window->setFixedSize(central->width(), central->height() + window->menuBar()->sizeHint().height());
}

QWidget *Frm_RiceviUi::buildTabReceiver(const QFont &font)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabQuorvantel"));
    const QFontMetrics metrics(font);

    // The ordinals fill the channel tool tips by index n, so the array must keep four entries in
    // channel order.
    static const char *const ordinals[] = {"primo", "secondo", "terzo", "quarto"};
    QStringList channelCaptions;
    // The captions are built first because they serve twice: to measure the widest caption and to
    // label the four channel rows.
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
    // With captions at most 96 px wide, fieldLeft is max(120, 16 + 96 + 8) = 120; a 110 px caption
    // pushes it to 134.
    const int fieldLeft = std::max(px(1800), captionLeft + captionWidth + 8);
    // The right edge is 120 + 265 = 385 px whatever the font; the channel buttons start at 352 and
    // the port field at 385 − 57 = 328.
    const int rightEdge = px(1800) + px(3975);
    const int buttonLeft = px(5280);
    const int portLeft = rightEdge - px(855);
    const int portCaptionWidth = metrics.horizontalAdvance(QStringLiteral("Porta:")) + 4;
    // The address fields stop 8 px left of the port caption, so a wider "Porta:" shortens them
    // rather than overlapping them.
    const int addressRight = portLeft - portCaptionWidth - 8;
    // span takes only the row's y from tabRect, with explicit pixel left and right edges: span(16,
    // 960, 120) is QRect(16, 41, 104, 21).
    const auto span = [](int left, int topTwips, int right) { return QRect(left, tabRect(0, topTwips, 0).top(), right - left, FieldHeight); };

    // The host field starts at least at px(840), 56 px, and is always 185 px wide.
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
    // The port caption shares the public-address row and is right-aligned into the gap that ends 2
    // px before the port field.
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
        // Rows are 360 twips apart: channel 0 sits at twip 2640, y 153, and channel 3 at twip
        // 3720, y 225.
        const int top = 2640 + 360 * n;
        const QString &caption = channelCaptions[n];
        captionLabel(tab, QStringLiteral("Lab_Server(%1)").arg(4 + n), caption, span(captionLeft, top, fieldLeft));
        // chopped(1) drops the trailing colon for the accessible name; the field ends 6 px before
        // its button.
        Txt_Chn[n] = textBox(tab, QStringLiteral("Txt_Chn(%1)").arg(n),
                             QStringLiteral("Programma che si attiva alla pressione del %1 tasto sul telecomando")
                                 .arg(QLatin1String(ordinals[n])),
                             caption.chopped(1), span(fieldLeft, top, buttonLeft - 6));
        Cmd_Esegui[n] = button(tab, QStringLiteral("Cmd_Esegui(%1)").arg(n), QStringLiteral(">"),
                               QStringLiteral("Esegui la funzione associata al %1 canale").arg(QLatin1String(ordinals[n])),
                               span(buttonLeft, top, rightEdge));
    }
    return tab;
}

QWidget *Frm_RiceviUi::buildTabRemotes(const QFont &font)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabTelecomandi"));

    // Each spec holds the address of the member pointer to fill, so one loop both creates the
    // buttons and stores them in their members.
    struct ButtonSpec {
        QPushButton **target;
        const char *name;
        const char *caption;
        const char *toolTip;
    };
    const ButtonSpec specs[] = {
        {&Cmd_SelezionaTutto, "Cmd_SelezionaTutto", "Seleziona Tutto", "Seleziona tutti gli elementi della lista"},
        {&Cmd_DeselezionaTutto, "Cmd_DeselezionaTutto", "Deseleziona tutto",
         "Deseleziona tutti gli elementi della lista"},
        {&Cmd_InvertiSelezione, "Cmd_InvertiSelezione", "Inverti selezione",
         "Inverte la selezione degli elementi della lista"},
        {&Cmd_ResetTelecomandi, "Cmd_ResetTelecomandi", "Inizializza Telecomandi",
         "Inizializza il rolling code dei telecomandi selezionati"},
        {&Cmd_Rileggi, "Cmd_Rileggi", "Rileggi", "Carica le impostazioni salvate"},
        {&Cmd_Salva, "Cmd_Salva", "Salva", "Salva le impostazioni"},
    };

    // The button column keeps its right edge and widens into the list where a caption needs it.
    const QFontMetrics metrics(font);
    int buttonWidth = px(1815);
    for (const ButtonSpec &entry : specs)
        buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(QString::fromUtf8(entry.caption)) + 20);
    // The right edge stays at 264 + 121 = 385 px; a 140 px button column starts at 245 instead of
    // 264.
    const int buttonLeft = px(3960) + px(1815) - buttonWidth;
    // The list ends at 241 px, or 16 px before the buttons when they have moved further left: with
    // buttonLeft 245 it ends at 229.
    const int listRight = std::min(px(240) + px(3375), buttonLeft - 16);

    Lst_Telecomandi = new QListWidget(tab);
    Lst_Telecomandi->setObjectName(QStringLiteral("Lst_Telecomandi"));
    Lst_Telecomandi->setGeometry(px(240), tabRect(0, 600, 0).top(), listRight - px(240), px(3435));
    Lst_Telecomandi->setToolTip(QStringLiteral("Stato dei telecomandi associati al ricevitore"));
    Lst_Telecomandi->setAccessibleName(QStringLiteral("Telecomandi"));
    // Single selection keeps one highlighted row; each remote's on or off state lives in its check
    // box, not in the selection.
    Lst_Telecomandi->setSelectionMode(QAbstractItemView::SingleSelection);

    int top = 600;
    for (const ButtonSpec &entry : specs) {
        *entry.target = button(tab, QString::fromUtf8(entry.name), QString::fromUtf8(entry.caption),
                              QString::fromUtf8(entry.toolTip),
                              QRect(buttonLeft, tabRect(0, top, 0).top(), buttonWidth, px(495)));
        // Buttons step down by 600 twips, 40 px, and are 33 px tall: the first sits at y 17, the
        // sixth at twip 3600, y 217.
        top += 600;
    }
    return tab;
}

QWidget *Frm_RiceviUi::buildTabCoding(const QFont &font)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabCodifica"));
    const QFontMetrics metrics(font);
    const QString numberCaption = QStringLiteral("Numero del ricevitore:");
    // A 130 px caption gives max(200, 80 + 130 + 8) = 218 for the field's left edge, and the field
    // narrows toward the fixed right edge at 313.
    const int numberLeft = std::max(px(3000), px(1200) + metrics.horizontalAdvance(numberCaption) + 8);
    const int soundLeft = std::max(px(1920), px(1200) + metrics.horizontalAdvance(QStringLiteral("Suono:")) + 8);
    const int rightEdge = px(1920) + px(2775);

    captionLabel(tab, QStringLiteral("Lab_Avanzate(0)"), numberCaption,
                 tabRect(1200, 1200, 0).adjusted(0, 0, numberLeft - px(1200), 0));
    Txt_NumeroD = textBox(tab, QStringLiteral("Txt_NumeroD"),
                          QStringLiteral("Numero del ricevitore. Sono validi i valori da 1 a 1048575"),
                          QStringLiteral("Numero del ricevitore"),
                          QRect(numberLeft, tabRect(0, 1200, 0).top(), rightEdge - numberLeft, FieldHeight));
    // The separator at twip 2280 lies between the two rows, at y 152 − 22 = 130.
    separator(tab, QStringLiteral("Lin_Cod(0)"), QStringLiteral("Lin_Cod(1)"), 2280);
    captionLabel(tab, QStringLiteral("Lab_Telecomando(5)"), QStringLiteral("Suono:"),
                 tabRect(1200, 3120, 0).adjusted(0, 0, soundLeft - px(1200), 0));
    // The sound field shares the receiver number's right edge and starts at least at px(1920), 128
    // px.
    Txt_Suono = textBox(tab, QStringLiteral("Txt_Suono"), QStringLiteral("File sonoro per tasto premuto"),
                        QStringLiteral("Suono"),
                        QRect(soundLeft, tabRect(0, 3120, 0).top(), rightEdge - soundLeft, FieldHeight));
    return tab;
}
