#include "desktop/services.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconForStyle(int style)
{
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int showMessageBox(const QString &text, const QString &title, int style)
{
    QMessageBox box(iconForStyle(style), title, text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, (style & 0x10000) != 0);
    // The interface is Italian whatever the system language, buttons included.
    const bool question = (style & 0x0F) == 4;
    if (question) {
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        // Access keys as Qt's own Italian texts have them: Alt+S and Alt+N answer.
        yes->setText(QStringLiteral("&Sì"));
        box.addButton(QMessageBox::No)->setText(QStringLiteral("&No"));
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    }
    const int answer = box.exec();
    if (!question)
        return Messages::Ok;
    // Only an explicit No refuses; closing the box otherwise counts as Yes.
    return answer == QMessageBox::No ? Messages::No : Messages::Yes;
}

Services realServices()
{
    Services services;
    services.showMessage = &showMessageBox;
    services.processStarter = std::make_shared<ChannelActions::DetachedProcessStarter>();
    services.soundPlayer = std::make_shared<ChannelActions::SystemSoundPlayer>();
    services.socketLayer = std::make_shared<NetInfo::SystemSocketLayer>();
    services.tray = std::make_shared<TrayIcon::SystemTray>();
    services.publicAddressUrl = NetInfo::defaultPublicAddressUrl();
    services.endProcess = [] { QCoreApplication::exit(0); };
    return services;
}
