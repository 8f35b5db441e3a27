// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/aboutwindow.h"

#include "settings/appinfo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

const QColor BannerBlue(98, 134, 225);
const QColor BandOrange(247, 150, 55);
const QColor DarkBlue(0, 0, 128);
constexpr int BandHeight = 5;

const char *const Caption = QT_TRANSLATE_NOOP("AboutWindow", "Informazioni su...");
const char *const LegalNotice = QT_TRANSLATE_NOOP(
    "AboutWindow", "Avvertenza: questo ricevitore dimostrativo è fornito così com'è, senza garanzie di alcun tipo. "
                   "Non usarlo per comandare impianti da cui dipende la sicurezza di persone o cose. Copia e "
                   "distribuzione sono soggette alle leggi sul diritto d'autore.");

QFont arial(qreal pointSize, bool bold)
{
    // Where Arial is missing, its metric-compatible stand-ins keep the texts inside their boxes.
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &accessibleDescription, const QRect &geometry,
                  const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The text shown is what a screen reader reads (Qt names a label by its text when it has no
    // name of its own, and announces each change); what the text is goes into the description.
    label->setAccessibleDescription(accessibleDescription);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QFrame *makeLine(QWidget *parent, const QString &name, int y, const QColor &colour)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setAccessibleName(QCoreApplication::translate("AboutWindow", "Separatore"));
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(8, y, 398, 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

AboutWindow::AboutWindow(QWidget *mainWindow)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Frm_About"));
    setWindowTitle(tr(Caption));
    setAccessibleName(tr(Caption));
    setModal(false);
    setFixedSize(ClientWidth, ClientHeight);
    buildControls();
}

AboutWindow::~AboutWindow() = default;

QPixmap AboutWindow::bannerPixmap()
{
    QPixmap banner(ClientWidth, BannerHeight);
    banner.fill(BannerBlue);
    QPainter painter(&banner);
    // Opaque from blue to orange and back, so that the ends are exactly the banner's blue.
    QLinearGradient band(0, 0, ClientWidth - 1, 0);
    band.setColorAt(0.0, BannerBlue);
    band.setColorAt(0.3, BandOrange);
    band.setColorAt(0.7, BandOrange);
    band.setColorAt(1.0, BannerBlue);
    painter.fillRect(QRect(0, BannerHeight - BandHeight, ClientWidth, BandHeight), band);
    return banner;
}

void AboutWindow::buildControls()
{
    // Geometry as laid out in twips, at 15 twips per pixel.
    Img_Logo = new QLabel(this);
    Img_Logo->setObjectName(QStringLiteral("Img_Logo"));
    Img_Logo->setAccessibleName(QStringLiteral("Logo"));
    Img_Logo->setGeometry(0, 0, ClientWidth, BannerHeight);
    Img_Logo->setPixmap(bannerPixmap());

    // Both lie on the banner; a QLabel paints no background of its own, so it shows through.
    lblProductName = makeLabel(this, QStringLiteral("lblProductName"), tr("Nome del prodotto"), QRect(0, 8, 409, 49),
                               arial(20.25, true), Qt::white, Qt::AlignHCenter | Qt::AlignTop);
    lblVersion = makeLabel(this, QStringLiteral("lblVersion"), tr("Versione"), QRect(0, 48, 414, 16), arial(8.25, true),
                           Qt::white, Qt::AlignHCenter | Qt::AlignTop);
    lblVersion->setText(tr("Versione %1").arg(QStringLiteral("X.XX")));

    Lab_copy = makeLabel(this, QStringLiteral("Lab_copy"), tr("Diritti d'autore"), QRect(0, 85, 417, 19),
                         arial(9.75, true), DarkBlue, Qt::AlignHCenter | Qt::AlignTop);

    // An etched separator: a grey line with a white one right below it.
    Line1_0 = makeLine(this, QStringLiteral("Line1(0)"), 109, QColor(0x80, 0x80, 0x80));
    Line1_1 = makeLine(this, QStringLiteral("Line1(1)"), 110, Qt::white);

    Lab_Warning = makeLabel(this, QStringLiteral("Lab_Warning"), tr("Avvertenza legale"), QRect(8, 120, 297, 81),
                            arial(8.25, false), DarkBlue, Qt::AlignLeft | Qt::AlignTop);
    Lab_Warning->setWordWrap(true);
    Lab_Warning->setText(QStringLiteral("Warning...."));

    // The hot area around the address: crossing it takes the underline away again.
    Img_EMail = new QWidget(this);
    Img_EMail->setObjectName(QStringLiteral("Img_EMail"));
    Img_EMail->setAccessibleName(tr("Area dell'indirizzo di posta"));
    Img_EMail->setGeometry(0, 176, 305, 41);
    Img_EMail->setMouseTracking(true);
    Img_EMail->installEventFilter(this);

    Lab_EMail = makeLabel(this, QStringLiteral("Lab_EMail"), tr("Indirizzo di posta elettronica"), QRect(8, 200, 0, 0),
                          arial(8.25, false), DarkBlue, Qt::AlignLeft | Qt::AlignTop);
    Lab_EMail->setAccessibleDescription(
        tr("Indirizzo di posta elettronica: scrive un nuovo messaggio a questo indirizzo"));
    Lab_EMail->setText(AppInfo::ContactEMail);
    Lab_EMail->adjustSize();
    Lab_EMail->setMouseTracking(true);
    Lab_EMail->installEventFilter(this);
    Lab_EMail->raise();

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(QStringLiteral("OK"));
    cmdOK->setGeometry(320, 190, 84, 23);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &AboutWindow::confirm);
}

void AboutWindow::load()
{
    m_loaded = true;
    lblVersion->setText(tr("Versione %1").arg(AppInfo::versionText()));
    lblVersion->update();
    lblProductName->setText(AppInfo::Title);
    lblProductName->update();
    Lab_copy->setText(AppInfo::Copyright);
    Lab_copy->update();
    Lab_Warning->setText(tr(LegalNotice));
    Lab_Warning->update();
    update();
}

void AboutWindow::confirm()
{
    hide();
    if (m_mainWindow) {
        m_mainWindow->setEnabled(true);
        m_mainWindow->activateWindow();
        m_mainWindow->update();
    }
}

void AboutWindow::accept()
{
    confirm();
}

void AboutWindow::reject()
{
    confirm();
}

void AboutWindow::openContactMail()
{
    // Nothing comes back: without a mail program the click does nothing.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + AppInfo::ContactEMail));
}

void AboutWindow::hoverContactAddress()
{
    QFont font = Lab_EMail->font();
    if (!font.underline()) {
        font.setUnderline(true);
        Lab_EMail->setFont(font);
    }
}

void AboutWindow::hoverContactPicture()
{
    QFont font = Lab_EMail->font();
    if (font.underline()) {
        font.setUnderline(false);
        Lab_EMail->setFont(font);
    }
}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    // Every close request only hides the window; it lives as long as the program.
    event->ignore();
    confirm();
}

void AboutWindow::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
    cmdOK->setFocus(Qt::OtherFocusReason);
}

void AboutWindow::setVisible(bool visible)
{
    if (visible && !m_placed) {
        m_placed = true;
        if (m_mainWindow)
            setWindowIcon(m_mainWindow->windowIcon());
        // Centred on the screen, not over the main window; afterwards it comes back where it was.
        QScreen *screen = m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::setVisible(visible);
    if (visible)
        activateWindow();
}

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool pointerOver = type == QEvent::MouseMove || type == QEvent::Enter;
    if (watched == Lab_EMail) {
        if (pointerOver) {
            hoverContactAddress();
        } else if (type == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && Lab_EMail->rect().contains(mouse->position().toPoint()))
                openContactMail();
        }
    } else if (watched == Img_EMail && pointerOver) {
        hoverContactPicture();
    }
    return QDialog::eventFilter(watched, event);
}
