// Writes the pictures of the window shown in the README (the three tabs, and the remote list in the
// configuration state): window_screenshots FOLDER
// (run on a real display or under Xvfb, so that the desktop's fonts are used).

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
    fixture.tearDown();
    return 0;
}
