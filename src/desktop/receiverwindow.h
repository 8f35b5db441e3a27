// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "desktop/receiverwindowui.h"
#include "desktop/services.h"
#include "reception/listeningstatus.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>

class AboutWindow;
class RemoteKeyRing;
class QLineEdit;
class QListWidgetItem;
class ReceiverState;
namespace NetInfo {
struct Lookup;
}

// The receiver's only main window. Its controls are built apart (ReceiverWindowUi). Its fields are
// bound to the receiver's live state both ways; what the user asks of the reception or the settings
// file it hands over as requests, which the application carries out.
class ReceiverWindow : public QMainWindow
{
    Q_OBJECT

public:
    ReceiverWindow(Services services, ReceiverState &state, QWidget *parent = nullptr);
    ~ReceiverWindow() override;

    // The window's part of start-up: first tab, addresses, the remote list, the normal state, the
    // tray icon and the start-with-the-session indicator. Runs again after every save of the configuration.
    void load();

    // What the user commands, callable as plain procedures too.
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
    // The keys of the keyed remotes: marks them in the list and lets the key dialog change them.
    void setKeyRing(RemoteKeyRing *keys);
    // The key dialog for the remote selected on the remotes' tab (while the configuration is unlocked).
    void openRemoteKey();
    // Pointer activity on the notification-area icon, or plain pointer movement over the window.
    void activate(TrayIcon::IconEvent event);
    // The one exit path, as the application carries it out.
    void endProgram();
    // Shows what the reception left in the data label.
    void showArrival(const QString &text);
    // Shows the public address once the page answered.
    void showPublicAddress(const QString &address);
    // Shows whether the port listens, beside it and in the tray's tool tip.
    void showListening(const ListeningStatus &status);

    AboutWindow *aboutWindow() const { return m_about.get(); }

signals:
    void reconnectRequested();
    void runChannelRequested(int channel);
    void receptionCloseRequested();
    // The fields as they stand go to the settings file; start-up then runs again.
    void configurationSaveRequested();
    void remotesSaveRequested();
    void remotesReloadRequested();
    void codesResetRequested(const QList<int> &remotes);
    void endRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lookup's value, once its errors are shown in their boxes.
    QString shown(const NetInfo::Lookup &lookup);
    void connectControls();
    void bindState();
    void setConfigurationUnlocked(bool unlocked);
    void showRemoteFlags();
    int currentRemoteRow() const;
    void restoreRemoteRow(int row);
    bool isRemoteSelected(int row) const;
    void setRemoteSelected(int row, bool selected);
    // "Telecomando 003", with "(chiave)" for a keyed remote: what a screen reader reads, too.
    QString remoteText(int remote) const;
    void markKeyedRemotes();

    Services m_services;
    ReceiverState &m_state;
    ReceiverWindowUi m_ui;
    std::unique_ptr<AboutWindow> m_about;
    bool m_startsWithSession = false;
    ListeningStatus m_listening;
    RemoteKeyRing *m_keys = nullptr;
};
