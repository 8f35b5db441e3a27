// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QCoreApplication>
#include <QFont>

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QWidget;

// The controls of the main window, each under its own object name, with captions, tool tips,
// accessible names and geometry. Building them knows nothing of what they do: the window connects
// them to its procedures.
struct ReceiverWindowUi {
    Q_DECLARE_TR_FUNCTIONS(ReceiverWindowUi)

public:
    QTabWidget *SSTab = nullptr;
    std::array<QLabel *, 3> Lab_IP{};
    QLineEdit *Txt_Porta = nullptr;
    QLabel *Lab_Ascolto = nullptr; // whether the port listens, above it; the reason as its description
    QLabel *Lab_Dati = nullptr;
    std::array<QLineEdit *, 4> Txt_Chn{};
    std::array<QPushButton *, 4> Cmd_Esegui{};
    QListWidget *Lst_Telecomandi = nullptr;
    QPushButton *Cmd_SelezionaTutto = nullptr;
    QPushButton *Cmd_DeselezionaTutto = nullptr;
    QPushButton *Cmd_InvertiSelezione = nullptr;
    QPushButton *Cmd_ResetTelecomandi = nullptr;
    QPushButton *Cmd_Rileggi = nullptr;
    QPushButton *Cmd_Salva = nullptr;
    QLineEdit *Txt_NumeroD = nullptr;
    QLineEdit *Txt_Suono = nullptr;

    QAction *MenuEsci = nullptr;
    QAction *MenuAvvioAuto = nullptr;
    QAction *MenuCreaCollegamento = nullptr;
    QAction *MenuEliminaCollegamento = nullptr;
    QAction *MenuRiconnetti = nullptr;
    QAction *MenuConfigura = nullptr;
    QAction *MenuSalvaConf = nullptr;
    QAction *MenuChiaveTelecomando = nullptr;
    QAction *MenuAbout = nullptr;

    // The fields the configuration state unlocks, in keyboard order.
    std::array<QLineEdit *, 7> inputFields() const
    {
        return {Txt_Porta, Txt_Chn[0], Txt_Chn[1], Txt_Chn[2], Txt_Chn[3], Txt_NumeroD, Txt_Suono};
    }

    // Builds the menus and every control inside window, whose title, icon and fixed size it sets.
    void setupUi(QMainWindow *window);

private:
    // Twips to pixels at 15 to a pixel, times the factor by which the desktop's font outgrows the
    // font the layout was made for, so that fields and buttons hold their text whole.
    int px(double twips) const;
    int fieldHeight() const;
    int pageTop(int twips) const;

    double m_scale = 1.0;
    int m_fieldHeight = 21;

    void buildMenus(QMainWindow *window);
    QWidget *buildTabReceiver(const QFont &font);
    QWidget *buildTabRemotes(const QFont &font);
    QWidget *buildTabCoding(const QFont &font);
};
