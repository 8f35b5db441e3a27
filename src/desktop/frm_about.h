#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The information window. Created on first use and afterwards only hidden and shown again; while it
// is shown the main window is disabled.
class Frm_About : public QDialog
{
    Q_OBJECT

public:
    // mainWindow is given back its input and focus when this window is hidden; it is not the owner.
    explicit Frm_About(QWidget *mainWindow);
    ~Frm_About() override;

    // Sets the texts; runs once, on the first showing.
    void Form_Load();
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_mainWindow;
    bool m_loaded = false;
};
