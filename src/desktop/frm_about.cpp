/*
 * A minimal information dialog that is only ever hidden, never closed: closing it or pressing OK
 * hides it and gives the main window back its input and focus, and its load step runs once, on the
 * first showing.
 */
#include "frm_about.h"

#include <QCloseEvent>

// Interim implementation; replaced by the full About window.
Frm_About::Frm_About(QWidget *mainWindow) : QDialog(nullptr), m_mainWindow(mainWindow) {}
Frm_About::~Frm_About() = default;
void Frm_About::Form_Load() { m_loaded = true; }
void Frm_About::cmdOK_Click()
{
    hide();
    if (m_mainWindow) {
        m_mainWindow->setEnabled(true);
        m_mainWindow->activateWindow();
    }
}
void Frm_About::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the dialog alive, so the next showing reuses it and skips the load
    // step.
    event->ignore();
    cmdOK_Click();
}
void Frm_About::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}
bool Frm_About::eventFilter(QObject *watched, QEvent *event) { return QDialog::eventFilter(watched, event); }
