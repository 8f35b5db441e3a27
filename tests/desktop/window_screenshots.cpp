// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

// Writes the pictures of the window shown in the README (the three tabs, and the remote list in the
// configuration state): window_screenshots FOLDER
// (run on a real display or under Xvfb, so that the desktop's fonts are used).

#include "desktop/remotekeydialog.h"
#include "settings/remotekeys.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    WindowFixture fixture;
    fixture.reset();
    fixture.loadWith("[Quorvantel]\nPorta=100\nCHN1=xdg-open /home/utente/musica/allarme.mp3\n"
                     "CHN2=/usr/local/bin/apri-cancello\nSuono=campanello.wav\nID_Dis=1\n"
                     "[Telecomandi]\n003=1\n");
    fixture.window->show();
    fixture.window->activateWindow();
    (void)QTest::qWaitForWindowExposed(fixture.window);
    fixture.control<QLabel>(QStringLiteral("Lab_Dati"))->setText(QStringLiteral("Richiesta errata"));
    auto *tabs = fixture.control<QTabWidget>(QStringLiteral("SSTab"));
    const char *const names[] = {"tab-quorvantel.png", "tab-telecomandi.png", "tab-codifica.png"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        QTest::qWait(100);
        if (!fixture.window->grab().save(folder.filePath(QString::fromLatin1(names[i]))))
            return 1;
    }
    // The configuration state, where "Inizializza Telecomandi" shows with its caption on two lines.
    fixture.window->unlockConfiguration();
    tabs->setCurrentIndex(1);
    QTest::qWait(100);
    if (!fixture.window->grab().save(folder.filePath(QStringLiteral("configurazione-telecomandi.png"))))
        return 1;
    // The key of remote 003, made and shown once (the fake address of the tests, a throw-away key).
    const QString keys = RemoteKeys::filePathFor(fixture.ini);
    fixture.control<QListWidget>(QStringLiteral("Lst_Telecomandi"))->setCurrentRow(2);
    fixture.menu(QStringLiteral("MenuChiaveTelecomando"))->trigger();
    auto *dialog = fixture.window->findChild<RemoteKeyDialog *>();
    if (!dialog)
        return 1;
    dialog->makeKey();
    dialog->resize(dialog->sizeHint().expandedTo(QSize(560, 0)));
    (void)QTest::qWaitForWindowExposed(dialog);
    QTest::qWait(200);
    const bool saved = dialog->grab().save(folder.filePath(QStringLiteral("chiave-telecomando.png")));
    dialog->reject();
    fixture.tearDown();
    QFile::remove(keys);
    return saved ? 0 : 1;
}
