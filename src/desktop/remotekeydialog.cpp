// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "desktop/remotekeydialog.h"

#include "settings/receiverkeys.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// ---- QR code ---------------------------------------------------------------------------------------

QrCodeView::QrCodeView(QWidget *parent) : QWidget(parent)
{
    // A floor of 240 by 240 leaves the modules room to be drawn at a readable size; Expanding lets
    // the layout hand it the spare space, as its stretch of 1 asks.
    setMinimumSize(240, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QrCodeView::setMatrix(const QrCode::Matrix &matrix)
{
    // Keeps the matrix and schedules a repaint.
    m_matrix = matrix;
    update();
}

void QrCodeView::clear()
{
    // The modules are overwritten with false before the assignment replaces the matrix, so the
    // pattern is not left in that storage.
    std::fill(m_matrix.darkModules.begin(), m_matrix.darkModules.end(), false);
    m_matrix = {};
    update();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    // An empty matrix, before a key is made or after clear, paints nothing, not even the white
    // square.
    if (m_matrix.size == 0)
        return;
    QPainter painter(this);
    // Dark on light whatever the theme, in whole pixels per module so that a camera reads it.
    const int modules = m_matrix.size + 2 * QrCode::QuietZone;
    // Whole pixels per module. Example: if the matrix plus both quiet zones counts 33 modules in a
    // 300 by 260 widget, scale = 260 / 33 = 7, side = 231 and the square starts at (34, 14); max
    // keeps one pixel per module in a widget smaller than that.
    const int scale = std::max(1, std::min(width(), height()) / modules);
    const int side = scale * modules;
    const QPoint origin((width() - side) / 2, (height() - side) / 2);
    // The white square includes the quiet zone, which is only background.
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            // Dark modules are shifted in by the quiet zone on both axes.
            if (m_matrix.isDark(x, y))
                painter.fillRect(origin.x() + (x + QrCode::QuietZone) * scale,
                                 origin.y() + (y + QrCode::QuietZone) * scale, scale, scale, Qt::black);
        }
    }
}

// ---- Dialog ----------------------------------------------------------------------------------------

RemoteKeyDialog::RemoteKeyDialog(int remote, Actions actions, QWidget *parent)
    : QDialog(parent), m_remote(remote), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("Frm_ChiaveTelecomando"));
    setWindowTitle(tr("Chiave del telecomando %1").arg(ReceiverKeys::remoteKey(remote)));

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("Lab_StatoChiave"));
    m_state->setWordWrap(true);

    m_qr = new QrCodeView(this);
    m_qr->setObjectName(QStringLiteral("Img_CodiceQR"));
    m_qr->setAccessibleName(tr("Codice QR della registrazione"));
    // The code, its text and the notice stay hidden until a key has just been made.
    m_qr->hide();

    m_uri = new QLineEdit(this);
    m_uri->setObjectName(QStringLiteral("Txt_Registrazione"));
    // Read-only but still selectable, so the text can be copied for the transmitter.
    m_uri->setReadOnly(true);
    m_uri->setAccessibleName(tr("Testo della registrazione"));
    m_uri->hide();

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("Lab_Avviso"));
    m_notice->setWordWrap(true);
    m_notice->setText(tr("La chiave è mostrata solo ora: registrare adesso il trasmettitore (quorvantel-tx enrol URI "
                         "o il codice QR). Chi vede questo codice può inviare i comandi del telecomando."));
    m_notice->hide();

    m_make = new QPushButton(tr("Nuova chiave"), this);
    m_make->setObjectName(QStringLiteral("Cmd_NuovaChiave"));
    m_remove = new QPushButton(tr("Togli la chiave"), this);
    m_remove->setObjectName(QStringLiteral("Cmd_TogliChiave"));
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->setObjectName(QStringLiteral("Cmd_Chiudi"));
    // Close rejects, which goes through done and so also forgets any key shown.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_make, &QPushButton::clicked, this, &RemoteKeyDialog::makeKey);
    connect(m_remove, &QPushButton::clicked, this, &RemoteKeyDialog::removeKey);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_make);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addWidget(m_qr, 1);
    layout->addWidget(m_uri);
    layout->addWidget(m_notice);
    layout->addLayout(buttons);
    // The state line and the remove button match the remote's key from the start.
    showState();
}

RemoteKeyDialog::~RemoteKeyDialog()
{
    // Forgets once more on destruction, for a dialog destroyed without passing through done.
    forgetShownKey();
}

QString RemoteKeyDialog::shownUri() const
{
    // Empty once the shown key has been forgotten.
    return m_uri->text();
}

void RemoteKeyDialog::showState()
{
    const QString name = ReceiverKeys::remoteKey(m_remote);
    // An unset hasKey counts as no key.
    const bool keyed = m_actions.hasKey && m_actions.hasKey(m_remote);
    m_state->setText(keyed ? tr("Il telecomando %1 ha una chiave: il ricevitore accetta solo i suoi frame con "
                                "chiave.")
                                 .arg(name)
                           : tr("Il telecomando %1 non ha una chiave: invia frame senza chiave, che chi li "
                                "osserva può imitare.")
                                 .arg(name));
    // Removing is offered only for a keyed remote.
    m_remove->setEnabled(keyed);
}

void RemoteKeyDialog::forgetShownKey()
{
    m_uri->clear();
    m_uri->hide();
    m_qr->clear();
    m_qr->hide();
    m_notice->hide();
}

void RemoteKeyDialog::makeKey()
{
    const QString name = ReceiverKeys::remoteKey(m_remote);
    const bool keyed = m_actions.hasKey && m_actions.hasKey(m_remote);
    const QString question =
        keyed ? tr("La chiave attuale del telecomando %1 smetterà di funzionare: il suo trasmettitore andrà "
                   "registrato di nuovo. Creare una nuova chiave?")
                    .arg(name)
              : tr("Da ora il telecomando %1 sarà accettato solo con frame con chiave: il suo trasmettitore andrà "
                   "registrato. Creare la chiave?")
                    .arg(name);
    // Nothing changes unless the answer is Yes.
    if (m_actions.showMessage(question, windowTitle(), Messages::Style::QuestionYesNo) != Messages::Answer::Yes)
        return;
    // Any key shown earlier is cleared before a new one is made, so at most the newest stays on
    // screen.
    forgetShownKey();
    const Enrolment::Result made = m_actions.enrol(m_remote);
    // On failure only the error is shown and the state line is read again; no key text appears.
    if (!made.ok) {
        m_actions.showMessage(tr("La chiave non è stata creata: %1").arg(made.error), windowTitle(),
                              Messages::Style::ErrorOk);
        showState();
        return;
    }
    // When encoding gives no matrix, the text and the notice are still shown, without the code.
    if (const auto matrix = QrCode::encode(made.uri.toUtf8())) {
        m_qr->setMatrix(*matrix);
        m_qr->show();
    }
    m_uri->setText(made.uri);
    m_uri->setCursorPosition(0); // the start, which names the receiver
    m_uri->show();
    m_notice->show();
    // Read again, so the state line now says the remote has a key.
    showState();
}

void RemoteKeyDialog::removeKey()
{
    const QString name = ReceiverKeys::remoteKey(m_remote);
    if (m_actions.showMessage(tr("Togliere la chiave al telecomando %1? Tornerà ai frame senza chiave.").arg(name),
                              windowTitle(), Messages::Style::QuestionYesNo) != Messages::Answer::Yes)
        return;
    // The shown key is cleared before revoking, as it is before making one.
    forgetShownKey();
    const Enrolment::Result revoked = m_actions.revoke(m_remote);
    if (!revoked.ok)
        m_actions.showMessage(tr("La chiave non è stata tolta: %1").arg(revoked.error), windowTitle(),
                              Messages::Style::ErrorOk);
    // Refreshed whether or not revoking worked.
    showState();
}

void RemoteKeyDialog::done(int result)
{
    // Shown once: nothing of it stays in the window.
    forgetShownKey();
    QDialog::done(result);
}
