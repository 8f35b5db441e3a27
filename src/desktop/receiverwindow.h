#pragma once

#include "desktop/receiverwindowui.h"
#include "desktop/services.h"
#include "reception/commandreceiver.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>

class AboutWindow;
class QLineEdit;
class SettingsFile;
class Winsock;
namespace NetInfo {
class PublicAddressLookup;
}

// The receiver's only main window. Its controls are built apart (ReceiverWindowUi); its event procedures
// read the controls, call the reception and settings libraries, and show the result. Reception itself
// (accepting, judging, acting, listening again) lives in the CommandReceiver it owns.
class ReceiverWindow : public QMainWindow, private ReceiverControls
{
    Q_OBJECT

public:
    explicit ReceiverWindow(Services services, QWidget *parent = nullptr);
    ~ReceiverWindow() override;

    // Start-up: fills the window from the settings file and listens. Runs again after every save of
    // the configuration.
    void load();

    // The event procedures, callable as plain procedures too. The socket's three are wired inside
    // the reception object; these hand over to it.
    void Winsock_DataArrival(std::int32_t bytesTotal);
    void Winsock_ConnectionRequest(std::int32_t requestID);
    void Winsock_Close();
    void runChannel(int index);
    void reconnect();
    void quit();
    void unlockConfiguration();
    void saveConfiguration();
    void showAbout();
    void selectAllRemotes();
    void deselectAllRemotes();
    void invertRemoteSelection();
    void resetSelectedCodes();
    void reloadRemotes();
    void saveRemotes();
    void setAllRemotesSelected(bool flag);
    // Pointer activity on the notification-area icon, or plain pointer movement over the window.
    void activate(TrayIcon::IconEvent event);
    // The one exit path.
    void endProgram();

    Winsock &socket() { return m_receiver->socket(); }
    AboutWindow *aboutWindow() const { return m_about.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the reception reads of the window at each arrival.
    QString receiverNumberText() const override;
    bool isRemoteEnabled(int remote) const override;
    QString channelCommand(int channel) const override;
    QString soundText() const override;

    void connectControls();
    void setConfigurationUnlocked(bool unlocked);
    void readRemotes(const SettingsFile &settings);
    int currentRemoteRow() const;
    void restoreRemoteRow(int row);
    bool isRemoteSelected(int row) const;
    void setRemoteSelected(int row, bool selected);

    Services m_services;
    ReceiverWindowUi m_ui;
    std::unique_ptr<CommandReceiver> m_receiver;
    std::unique_ptr<AboutWindow> m_about;
    std::unique_ptr<NetInfo::PublicAddressLookup> m_publicAddress;
    bool m_startsWithSession = false;
};
