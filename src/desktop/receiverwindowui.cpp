// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/receiverwindowui.h"

#include "desktop/appicons.h"
#include "desktop/commandbutton.h"
#include "settings/appinfo.h"

#include <QAction>
#include <QCoreApplication>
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

#include <algorithm>
#include <vector>

namespace {

// The layout was made in twips, 15 to a pixel, for a font whose text boxes are this tall; the tab
// strip took this much of the tab control.
constexpr int DesignFieldHeight = 21;
// pageTop subtracts this strip, turned into twips (22 × 15 = 330), so that rows measured from the
// top of the whole tab control land at the same height inside a page.
constexpr int DesignTabStripHeight = 22;

// Each caption sits in a box as tall as its field, so vertical centring lines its text up with the
// field's text on the same row.
QLabel *captionLabel(QWidget *parent, const QString &name, const QString &text, QRect geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A box that only the program writes: white, single border, grey text; never reached with Tab, but
// its text can be selected and copied. Drawn from the palette rather than a style sheet: the frame
// label is repainted for every arrival. No accessible name of its own: a screen reader then reads the
// text shown (and Qt announces each change of it), the caption tied to it as its label, and the tool
// tip as its description.
QLabel *valueField(QWidget *parent, const QString &name, const QString &toolTip, QRect geometry, QLabel *caption)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText); // frames and names are shown, never interpreted
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setToolTip(toolTip);
    label->setAccessibleDescription(toolTip);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The two-pixel indent keeps the text clear of the one-pixel border.
    label->setIndent(2);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x6d, 0x6d, 0x6d)); // grey text, and the border
    label->setPalette(palette);
    caption->setBuddy(label);
    return label;
}

// A line edit shows no caption of its own, so the accessible name is passed in explicitly, while
// the tool tip only describes the field.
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

CommandButton *button(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip,
                      QRect geometry)
{
    auto *b = new CommandButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setToolTip(toolTip);
    // A button captioned ">" would be read aloud as a bare symbol, so for those the tool tip
    // becomes the accessible name; every other button is named by its caption.
    b->setAccessibleName(caption == QLatin1String(">") ? toolTip : caption);
    // Not auto-default, so no button becomes the default one that Return presses merely because it
    // got the focus.
    b->setAutoDefault(false);
    return b;
}

// An etched separator: a sunken line draws the grey line with the white one right below it. The
// white line is part of the same frame; its name stays on an empty child for whoever looks it up.
void separator(QWidget *parent, const QString &darkName, const QString &lightName, QRect geometry)
{
    auto *line = new QFrame(parent);
    line->setObjectName(darkName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setGeometry(geometry);
    QPalette palette = line->palette();
    // A sunken horizontal line paints its upper stroke in the Dark role and its lower one in the
    // Light role, so these two colours give the grey-over-white etch.
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Light, Qt::white);
    line->setPalette(palette);
    auto *light = new QFrame(line);
    light->setObjectName(lightName);
    light->setFrameShape(QFrame::NoFrame);
    // Zero-sized and hidden, this child paints nothing; it only marks the frame's bottom row and
    // keeps the second object name findable.
    light->setGeometry(0, geometry.height() - 1, 0, 0);
    light->hide();
}

} // namespace

int ReceiverWindowUi::px(double twips) const
{
    // Example: 1800 twips at scale 1.0 is 1800 / 15 = 120 pixels; if the font needs 25-pixel
    // fields the scale is 25 / 21 ≈ 1.19 and the same 1800 twips become qRound(142.86) = 143.
    return qRound(twips / 15.0 * m_scale);
}

int ReceiverWindowUi::fieldHeight() const
{
    return m_fieldHeight;
}

// A row's top inside a tab page, from its top within the tab control.
int ReceiverWindowUi::pageTop(int twips) const
{
    // Example at scale 1.0: a row at 600 twips in the tab control becomes px(600 − 330) − 1 = 18 −
    // 1 = 17 pixels from the page top.
    return px(twips - DesignTabStripHeight * 15) - 1;
}

void ReceiverWindowUi::buildMenus(QMainWindow *window)
{
    // Each action gets the object name it is looked up by and is returned, so the caller can keep
    // it in its member.
    auto action = [](QMenu *menu, const QString &name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto separatorAction = [](QMenu *menu, const QString &name) { menu->addSeparator()->setObjectName(name); };

    // menuBar() makes the bar on first use, and the three menus appear in the order they are added
    // here.
    QMenu *menuFile = window->menuBar()->addMenu(tr("&File"));
    menuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuEsci = action(menuFile, QStringLiteral("MenuEsci"), tr("Esci"));

    QMenu *menuOpzioni = window->menuBar()->addMenu(tr("&Opzioni"));
    menuOpzioni->setObjectName(QStringLiteral("MenuOpzioni"));
    MenuAvvioAuto = action(menuOpzioni, QStringLiteral("MenuAvvioAuto"), tr("Avvio Automatico"));
    // Checkable, so the menu item can show an on or off state.
    MenuAvvioAuto->setCheckable(true);
    separatorAction(menuOpzioni, QStringLiteral("MenuNull0"));
    MenuCreaCollegamento =
        action(menuOpzioni, QStringLiteral("MenuCreaCollegamento"), tr("Crea collegamento sul desktop"));
    MenuEliminaCollegamento =
        action(menuOpzioni, QStringLiteral("MenuEliminaCollegamento"), tr("Elimina collegamento dal desktop"));
    separatorAction(menuOpzioni, QStringLiteral("MenuNull1"));
    MenuRiconnetti = action(menuOpzioni, QStringLiteral("MenuRiconnetti"), tr("Inizializza comunicazione"));
    MenuConfigura = action(menuOpzioni, QStringLiteral("MenuConfigura"), tr("Configura il ricevitore"));
    MenuSalvaConf = action(menuOpzioni, QStringLiteral("MenuSalvaConf"), tr("Salva la configurazione"));
    MenuChiaveTelecomando =
        action(menuOpzioni, QStringLiteral("MenuChiaveTelecomando"), tr("Chiave del telecomando..."));

    // The "&?" title is a symbol, not a word, so it is left out of translation.
    QMenu *menuAbout0 = window->menuBar()->addMenu(QStringLiteral("&?"));
    menuAbout0->setObjectName(QStringLiteral("MenuAbout0"));
    MenuAbout = action(menuAbout0, QStringLiteral("MenuAbout"), tr("Informazioni  su..."));
}

void ReceiverWindowUi::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("Frm_Ricevi"));
    window->setWindowTitle(AppInfo::WindowCaption);
    window->setWindowIcon(AppIcons::window());
    buildMenus(window);

    // Fields and buttons as tall as the desktop's font needs, and everything else grown with them.
    {
        // Throw-away widgets on the stack, given the window's font only to read their size hints;
        // they are destroyed at the end of this block and never shown.
        QLineEdit probeEdit;
        probeEdit.setFont(window->font());
        QPushButton probeButton(tr("Salva"));
        probeButton.setFont(window->font());
        // The design height as a floor keeps the scale at 1.0 or more, so the layout only ever
        // grows. Example: a 25-pixel edit and a 23-pixel button give 25, hence a scale of 25 / 21
        // ≈ 1.19.
        m_fieldHeight = std::max({DesignFieldHeight, probeEdit.sizeHint().height(), probeButton.sizeHint().height()});
        m_scale = double(m_fieldHeight) / DesignFieldHeight;
    }

    auto *central = new QWidget(window);
    central->setObjectName(QStringLiteral("ClientArea"));
    // m_scale and m_fieldHeight must already be set here, since px and every tab builder below use
    // them; at scale 1.0 the area is 416 by 305 pixels.
    central->setFixedSize(px(6240), px(4575));
    window->setCentralWidget(central);

    SSTab = new QTabWidget(central);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    SSTab->setGeometry(px(120), px(120), px(6015), px(4335));
    // The pages are built without a parent; addTab makes them children of the tab control.
    SSTab->addTab(buildTabReceiver(window->font()), QStringLiteral("Quorvantel"));
    SSTab->addTab(buildTabRemotes(window->font()), tr("Telecomandi"));
    SSTab->addTab(buildTabCoding(window->font()), tr("Codifica"));
    SSTab->setAccessibleName(tr("Schede del ricevitore"));

    // Keyboard order across the tabs; Qt skips whatever is hidden or disabled.
    const QList<QWidget *> order{SSTab,
                                 Txt_Porta,
                                 Txt_Chn[0],
                                 Cmd_Esegui[0],
                                 Txt_Chn[1],
                                 Cmd_Esegui[1],
                                 Txt_Chn[2],
                                 Cmd_Esegui[2],
                                 Txt_Chn[3],
                                 Cmd_Esegui[3],
                                 Lst_Telecomandi,
                                 Cmd_SelezionaTutto,
                                 Cmd_DeselezionaTutto,
                                 Cmd_InvertiSelezione,
                                 Cmd_ResetTelecomandi,
                                 Cmd_Rileggi,
                                 Cmd_Salva,
                                 Txt_NumeroD,
                                 Txt_Suono};
    // Each pass links one control to the next, so the chain runs from the tab bar to the sound
    // field in list order.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The whole window is fixed: no resizing, no maximising.
    window->setMouseTracking(true);
    // With tracking on both the window and its central widget, pointer moves reach the window even
    // with no button held down.
    central->setMouseTracking(true);
    // The height adds the menu bar's because the central widget sits below it; fixing both
    // dimensions is what rules out resizing and maximising.
    window->setFixedSize(central->width(), central->height() + window->menuBar()->sizeHint().height());
}

QWidget *ReceiverWindowUi::buildTabReceiver(const QFont &font)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabQuorvantel"));
    const QFontMetrics metrics(font);

    // QT_TR_NOOP only marks the words for translation; they go through tr where the tool tips are
    // built.
    static const char *const ordinals[] = {QT_TR_NOOP("primo"), QT_TR_NOOP("secondo"), QT_TR_NOOP("terzo"),
                                           QT_TR_NOOP("quarto")};
    QStringList channelCaptions;
    for (int n = 0; n < 4; ++n)
        channelCaptions.append(tr("Funzione %1° canale:").arg(n + 1));
    int captionWidth = 0;
    // The widest of these seven captions in the window's font decides where the value column
    // starts, so every wide field on this page shares one left edge.
    for (const QString &caption : channelCaptions + QStringList{tr("Indirizzo IP privato:"),
                                                                tr("Indirizzo IP pubblico:"), tr("Frame in arrivo:")})
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(caption));

    // Fields start where the layout puts them, or further right where the captions need it in the
    // desktop's font; right edges stay put.
    const int captionLeft = px(240);
    // Example at scale 1.0: the layout puts fields at px(1800) = 120; if the widest caption
    // measures 110 pixels, 16 + 110 + 8 = 134 wins and the fields start 14 pixels further right,
    // narrower, since right edges stay fixed.
    const int fieldLeft = std::max(px(1800), captionLeft + captionWidth + 8);
    const int rightEdge = px(1800 + 3975);
    const int buttonLeft = px(5280);
    // At scale 1.0 the right edge is 385 and the port box starts px(855) = 57 pixels before it, at
    // 328.
    const int portLeft = rightEdge - px(855);
    const int portCaptionWidth = metrics.horizontalAdvance(tr("Porta:")) + 4;
    // The address fields end 8 pixels before the port caption, whose width follows its translated
    // text plus 4 pixels of slack.
    const int addressRight = portLeft - portCaptionWidth - 8;
    const int height = fieldHeight();
    // Columns are given in pixels, already fitted to the font, while rows are given in layout
    // twips and go through pageTop; every box gets the common field height.
    const auto span = [this, height](int left, int topTwips, int right) {
        return QRect(left, pageTop(topTwips), right - left, height);
    };
    // A two-pixel strip from px(240) to px(5760), one pixel below the row's top, holding the dark
    // and light strokes of an etched line.
    const auto line = [this](int topTwips) { return QRect(px(240), pageTop(topTwips) + 1, px(5760) - px(240), 2); };

    // The host row has its own short caption, so it starts at px(840) unless "Host:" needs more
    // room.
    const int hostLeft = std::max(px(840), captionLeft + metrics.horizontalAdvance(tr("Host:")) + 8);
    auto *hostCaption =
        captionLabel(tab, QStringLiteral("Lab_Server(3)"), tr("Host:"), span(captionLeft, 600, hostLeft));
    // The host name box has a fixed width of px(2775), 185 pixels at scale 1.0, measured from
    // wherever its start ended up.
    Lab_IP[2] = valueField(tab, QStringLiteral("Lab_IP(2)"), tr("Nome del computer"),
                           span(hostLeft, 600, hostLeft + px(2775)), hostCaption);
    auto *privateCaption = captionLabel(tab, QStringLiteral("Lab_Server(2)"), tr("Indirizzo IP privato:"),
                                        span(captionLeft, 960, fieldLeft));
    Lab_IP[0] = valueField(tab, QStringLiteral("Lab_IP(0)"), tr("Indirizzo IP privato"),
                           span(fieldLeft, 960, addressRight), privateCaption);
    auto *publicCaption = captionLabel(tab, QStringLiteral("Lab_Server(0)"), tr("Indirizzo IP pubblico:"),
                                       span(captionLeft, 1320, fieldLeft));
    Lab_IP[1] = valueField(tab, QStringLiteral("Lab_IP(1)"), tr("Indirizzo IP pubblico (internet)"),
                           span(fieldLeft, 1320, addressRight), publicCaption);
    // The port caption is right-aligned and ends 2 pixels before the box, so its text sits against
    // the field it names.
    auto *portCaption = captionLabel(tab, QStringLiteral("Lab_Server(1)"), tr("Porta:"),
                                     span(portLeft - portCaptionWidth - 2, 1320, portLeft - 2));
    portCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Txt_Porta = textBox(tab, QStringLiteral("Txt_Porta"),
                        tr("Numero della porta di comunicazione. Sona validi i valori da 1 a 65535"), tr("Porta"),
                        span(portLeft, 1320, rightEdge));
    // In the free corner above the port, so that nothing else moves.
    Lab_Ascolto = new QLabel(tab);
    Lab_Ascolto->setObjectName(QStringLiteral("Lab_Ascolto"));
    // It shares the private address's row (960) and spans from just past the address fields to the
    // right edge, the space above the port box.
    Lab_Ascolto->setGeometry(span(addressRight + 8, 960, rightEdge));
    Lab_Ascolto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plain text, so whatever status string is set is shown as it is and never read as markup.
    Lab_Ascolto->setTextFormat(Qt::PlainText);

    separator(tab, QStringLiteral("Lin_Ric(0)"), QStringLiteral("Lin_Ric(1)"), line(1830));
    auto *frameCaption =
        captionLabel(tab, QStringLiteral("Lab_Server(8)"), tr("Frame in arrivo:"), span(captionLeft, 2040, fieldLeft));
    // The frame box runs from the value column all the way to the right edge, the widest field on
    // the page.
    Lab_Dati = valueField(tab, QStringLiteral("Lab_Dati"), tr("Codice arrivato dal telecomando"),
                          span(fieldLeft, 2040, rightEdge), frameCaption);
    separator(tab, QStringLiteral("Lin_Ric(3)"), QStringLiteral("Lin_Ric(2)"), line(2450));

    for (int n = 0; n < 4; ++n) {
        // Rows every 360 twips: 2640, 3000, 3360 and 3720 for the four channels.
        const int top = 2640 + 360 * n;
        const QString &caption = channelCaptions[n];
        captionLabel(tab, QStringLiteral("Lab_Server(%1)").arg(4 + n), caption, span(captionLeft, top, fieldLeft));
        // chopped(1) drops the trailing colon, so a screen reader hears "Funzione 1° canale" as
        // the field's name; the box stops 6 pixels before its run button.
        Txt_Chn[n] =
            textBox(tab, QStringLiteral("Txt_Chn(%1)").arg(n),
                    tr("Programma che si attiva alla pressione del %1 tasto sul telecomando").arg(tr(ordinals[n])),
                    caption.chopped(1), span(fieldLeft, top, buttonLeft - 6));
        // The ">" caption makes button() use this tool tip as the accessible name as well.
        Cmd_Esegui[n] = button(tab, QStringLiteral("Cmd_Esegui(%1)").arg(n), QStringLiteral(">"),
                               tr("Esegui la funzione associata al %1 canale").arg(tr(ordinals[n])),
                               span(buttonLeft, top, rightEdge));
    }
    return tab;
}

QWidget *ReceiverWindowUi::buildTabRemotes(const QFont &font)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabTelecomandi"));

    // target points at the member that is to hold the button, so one table both builds each button
    // and stores it.
    struct ButtonInfo {
        QPushButton **target;
        const char *name;
        const char *caption;
        const char *toolTip;
    };
    const ButtonInfo buttonTable[] = {
        {&Cmd_SelezionaTutto, "Cmd_SelezionaTutto", QT_TR_NOOP("Seleziona Tutto"),
         QT_TR_NOOP("Seleziona tutti gli elementi della lista")},
        {&Cmd_DeselezionaTutto, "Cmd_DeselezionaTutto", QT_TR_NOOP("Deseleziona tutto"),
         QT_TR_NOOP("Deseleziona tutti gli elementi della lista")},
        {&Cmd_InvertiSelezione, "Cmd_InvertiSelezione", QT_TR_NOOP("Inverti selezione"),
         QT_TR_NOOP("Inverte la selezione degli elementi della lista")},
        {&Cmd_ResetTelecomandi, "Cmd_ResetTelecomandi", QT_TR_NOOP("Inizializza Telecomandi"),
         QT_TR_NOOP("Inizializza il rolling code dei telecomandi selezionati")},
        {&Cmd_Rileggi, "Cmd_Rileggi", QT_TR_NOOP("Rileggi"), QT_TR_NOOP("Carica le impostazioni salvate")},
        {&Cmd_Salva, "Cmd_Salva", QT_TR_NOOP("Salva"), QT_TR_NOOP("Salva le impostazioni")},
    };
    // Matched with qstrcmp against the untranslated source strings in the table, so the match
    // holds in any language.
    const char *const wrappingCaption = "Inizializza Telecomandi";

    // The buttons keep their width: the long caption breaks onto two lines, as on the original
    // form. Only a font so large that a one-line caption would be cut widens the column, keeping
    // its right edge, into the list.
    const QFontMetrics metrics(font);
    // The column width starts at px(1815), 121 pixels at scale 1.0.
    int buttonWidth = px(1815);
    for (const ButtonInfo &entry : buttonTable) {
        // The wrapping caption is left out, as it breaks onto two lines instead of widening the
        // column; the others add 20 pixels for the button's frame and margins.
        if (qstrcmp(entry.caption, wrappingCaption) != 0)
            buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(tr(entry.caption)) + 20);
    }
    // The column's right edge stays at px(5775); a wider column grows leftwards.
    const int buttonLeft = px(3960 + 1815) - buttonWidth;
    // The list ends at its layout edge or 16 pixels before the buttons, whichever is further left.
    // Example at scale 1.0: buttonLeft is 385 − 121 = 264, and min(241, 248) gives 241.
    const int listRight = std::min(px(240 + 3375), buttonLeft - 16);

    Lst_Telecomandi = new QListWidget(tab);
    Lst_Telecomandi->setObjectName(QStringLiteral("Lst_Telecomandi"));
    Lst_Telecomandi->setGeometry(px(240), pageTop(600), listRight - px(240), px(3435));
    Lst_Telecomandi->setToolTip(tr("Stato dei telecomandi associati al ricevitore"));
    Lst_Telecomandi->setAccessibleName(tr("Telecomandi"));
    // At most one row can be selected at a time.
    Lst_Telecomandi->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room between the rows, so that neighbouring check boxes do not touch.
    Lst_Telecomandi->setSpacing(1);
    // Tells the view that all rows share one size, so it measures only one.
    Lst_Telecomandi->setUniformItemSizes(true);

    std::vector<CommandButton *> buttons;
    for (const ButtonInfo &entry : buttonTable) {
        // Placed at top 0 for now: the final top and height are known only once every button
        // exists and the wrapped one can be measured.
        auto *b = button(tab, QString::fromUtf8(entry.name), tr(entry.caption), tr(entry.toolTip),
                         QRect(buttonLeft, 0, buttonWidth, px(495)));
        // Only the button whose source caption matches wrappingCaption wraps its text.
        b->setWrapsText(qstrcmp(entry.caption, wrappingCaption) == 0);
        *entry.target = b;
        buttons.push_back(b);
    }
    // One height for the column: the one the wrapped caption needs, when it needs more.
    int buttonHeight = px(495);
    // The wrapped button is measured at the column's fixed width through heightForWidth, the
    // others by their size hint; all then take the tallest value, never less than px(495).
    for (CommandButton *b : buttons)
        buttonHeight = std::max(buttonHeight, b->wrapsText() ? b->heightForWidth(buttonWidth) : b->sizeHint().height());
    // Buttons step down by 600 twips from 600: 600, 1200 and so on to 3600 for the six of them.
    int top = 600;
    for (CommandButton *b : buttons) {
        b->setGeometry(buttonLeft, pageTop(top), buttonWidth, buttonHeight);
        top += 600;
    }
    return tab;
}

QWidget *ReceiverWindowUi::buildTabCoding(const QFont &font)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabCodifica"));
    const QFontMetrics metrics(font);
    const QString numberCaption = tr("Numero del ricevitore:");
    // Example at scale 1.0: px(1200) is 80, so the number box starts at px(3000) = 200 unless 80
    // plus the caption's width plus 8 pixels is more.
    const int numberLeft = std::max(px(3000), px(1200) + metrics.horizontalAdvance(numberCaption) + 8);
    const int soundLeft = std::max(px(1920), px(1200) + metrics.horizontalAdvance(tr("Suono:")) + 8);
    // Both boxes end at px(4695), 313 pixels at scale 1.0; only their left edges follow the
    // captions.
    const int rightEdge = px(1920 + 2775);
    const int height = fieldHeight();

    captionLabel(tab, QStringLiteral("Lab_Avanzate(0)"), numberCaption,
                 QRect(px(1200), pageTop(1200), numberLeft - px(1200), height));
    Txt_NumeroD =
        textBox(tab, QStringLiteral("Txt_NumeroD"), tr("Numero del ricevitore. Sono validi i valori da 1 a 1048575"),
                tr("Numero del ricevitore"), QRect(numberLeft, pageTop(1200), rightEdge - numberLeft, height));
    // The same etched line as on the receiver tab: px(240) to px(5760), one pixel below the row's
    // top.
    separator(tab, QStringLiteral("Lin_Cod(0)"), QStringLiteral("Lin_Cod(1)"),
              QRect(px(240), pageTop(2280) + 1, px(5760) - px(240), 2));
    captionLabel(tab, QStringLiteral("Lab_Telecomando(5)"), tr("Suono:"),
                 QRect(px(1200), pageTop(3120), soundLeft - px(1200), height));
    Txt_Suono = textBox(tab, QStringLiteral("Txt_Suono"), tr("File sonoro per tasto premuto"), tr("Suono"),
                        QRect(soundLeft, pageTop(3120), rightEdge - soundLeft, height));
    return tab;
}
