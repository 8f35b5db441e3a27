// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/services.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconForStyle(Messages::Style style)
{
    switch (style) {
    case Messages::Style::QuestionYesNo:
        return QMessageBox::Question;
    case Messages::Style::InformationOk:
        return QMessageBox::Information;
    case Messages::Style::ErrorOk:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Messages::Answer showMessageBox(const QString &text, const QString &title, Messages::Style style)
{
    QMessageBox box(iconForStyle(style), title, text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The interface is Italian whatever the system language, buttons included.
    const bool question = style == Messages::Style::QuestionYesNo;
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
        return Messages::Answer::Ok;
    // Only an explicit No refuses; closing the box otherwise counts as Yes.
    return answer == QMessageBox::No ? Messages::Answer::No : Messages::Answer::Yes;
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
