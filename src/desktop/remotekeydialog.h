// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "desktop/messages.h"
#include "enrolment/enrolment.h"
#include "enrolment/qrcode.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The QR code of an enrolment, drawn module by module with its quiet zone; nothing once cleared.
class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    explicit QrCodeView(QWidget *parent = nullptr);
    void setMatrix(const QrCode::Matrix &matrix);
    void clear();
    bool isEmpty() const { return m_matrix.size == 0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QrCode::Matrix m_matrix;
};

// The key of one remote: makes a new one (the old one stops working), shows it once as a QR code
// and as the enrolment URI, or takes it away. The key is gone from the window when the dialog closes.
class RemoteKeyDialog : public QDialog
{
    Q_OBJECT

public:
    // What the dialog asks of the receiver; the window hands in the real ones.
    struct Actions {
        std::function<bool(int remote)> hasKey;
        std::function<Enrolment::Result(int remote)> enrol;
        std::function<Enrolment::Result(int remote)> revoke;
        Messages::ShowMessage showMessage;
    };

    RemoteKeyDialog(int remote, Actions actions, QWidget *parent = nullptr);
    ~RemoteKeyDialog() override;

    void makeKey();
    void removeKey();

    // What the dialog shows: the URI while a new key is shown, else empty.
    QString shownUri() const;

protected:
    void done(int result) override;

private:
    void showState();
    void forgetShownKey();

    int m_remote;
    Actions m_actions;
    QLabel *m_state = nullptr;
    QLabel *m_notice = nullptr;
    QrCodeView *m_qr = nullptr;
    QLineEdit *m_uri = nullptr;
    QPushButton *m_make = nullptr;
    QPushButton *m_remove = nullptr;
};
