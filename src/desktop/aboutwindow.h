// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;

// The information window. Created on first use and afterwards only hidden and shown again; while it
// is shown the main window is disabled.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    // Client area in pixels.
    static constexpr int ClientWidth = 413;
    static constexpr int ClientHeight = 219;
    static constexpr int BannerHeight = 77;

    // mainWindow is given back its input and focus when this window is hidden; it is not the owner.
    explicit AboutWindow(QWidget *mainWindow);
    ~AboutWindow() override;

    // Sets the texts; runs once, on the first showing.
    void load();
    void confirm();
    // Opens the contact address as a new mail in the desktop's mail program.
    void openContactMail();
    void hoverContactAddress();
    void hoverContactPicture();

    // Enter and Escape end up here through QDialog; both only hide the window.
    void accept() override;
    void reject() override;
    // The first showing places the window in the middle of the screen; every showing takes the
    // keyboard focus, so that Enter and Escape reach it at once.
    void setVisible(bool visible) override;

    // The banner: solid blue with an orange band along the bottom that fades out toward both ends.
    static QPixmap bannerPixmap();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();

    QPointer<QWidget> m_mainWindow;
    bool m_loaded = false;
    bool m_placed = false;

    QLabel *Img_Logo = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Lab_copy = nullptr;
    QFrame *Line1_0 = nullptr;
    QFrame *Line1_1 = nullptr;
    QLabel *Lab_Warning = nullptr;
    QWidget *Img_EMail = nullptr;
    QLabel *Lab_EMail = nullptr;
    QPushButton *cmdOK = nullptr;
};
