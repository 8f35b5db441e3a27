// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

// Stand-ins for what the window must not really do in a test: message boxes, the clock, sound, the
// socket layer's host identity, the notification area. Process start stays real unless a test
// only needs to see the command line.

#include "desktop/messages.h"
#include "desktop/services.h"
#include "desktop/trayicon.h"
#include "netinfo/hostidentity.h"
#include "support/receptionfakes.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QStringList>
#include <QTime>

#include <memory>

struct ShownMessage {
    QString text;
    QString title;
    Messages::Style style = Messages::Style::InformationOk;
};

// Records every box and answers from a queue (Yes when the queue is empty).
class MessageRecorder
{
public:
    QList<ShownMessage> shown;
    QList<Messages::Answer> answers;

    Messages::ShowMessage function()
    {
        return [this](const QString &text, const QString &title, Messages::Style style) {
            shown.append({text, title, style});
            if (style == Messages::Style::QuestionYesNo)
                return answers.isEmpty() ? Messages::Answer::Yes : answers.takeFirst();
            return Messages::Answer::Ok;
        };
    }
};

class FakeSocketLayer final : public NetInfo::SocketLayer
{
public:
    StartupResult result{0, 2, 2, 100};
    std::optional<QByteArray> host = QByteArray("banco-prova");
    std::optional<QByteArray> address = QByteArray("\xC0\xA8\x01\x14", 4); // 192.168.1.20
    // No interface address by default, so the private address comes from the resolver above.
    std::optional<QByteArray> interface;
    int cleanupResult = 0;
    int startups = 0;

    StartupResult startup() override
    {
        ++startups;
        return result;
    }
    int cleanup() override { return cleanupResult; }
    std::int32_t lastError() override { return 10050; }
    std::optional<QByteArray> hostName() override { return host; }
    std::optional<QByteArray> interfaceAddress() override { return interface; }
    std::optional<QByteArray> resolve(const QByteArray &) override { return address; }
};

class FakeTray final : public TrayIcon::Tray
{
public:
    bool available = true;
    bool shown = false;
    int adds = 0;
    QString tip;
    // The menu the icon was last given, as the notification area would show it.
    QMenu *givenMenu = nullptr;

    bool add(const QIcon &, const QString &tipText) override
    {
        ++adds;
        if (!available || shown)
            return false;
        shown = true;
        tip = tipText;
        return true;
    }
    void remove() override { shown = false; }
    bool isShown() const override { return shown; }
    void setTip(const QString &text) override { tip = text; }
    void sendEvent(TrayIcon::IconEvent event) { emit iconEvent(event); }
    // The entries of the given menu as a person reads them, "-" for a separator.
    QStringList menuTexts() const
    {
        QStringList texts;
        if (givenMenu) {
            for (const QAction *action : givenMenu->actions())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    }
    // Chooses the entry with this text in the given menu, as a click in the notification area does.
    bool choose(const QString &text)
    {
        if (givenMenu) {
            for (QAction *action : givenMenu->actions()) {
                if (!action->isSeparator() && action->text() == text) {
                    action->trigger();
                    return true;
                }
            }
        }
        return false;
    }

protected:
    void useMenu(QMenu *menu) override { givenMenu = menu; }
};

// Services for a window under test; the fakes stay reachable through the returned members.
struct TestServices {
    MessageRecorder messages;
    std::shared_ptr<RecordingProcessStarter> starter = std::make_shared<RecordingProcessStarter>();
    std::shared_ptr<RecordingSoundPlayer> sound = std::make_shared<RecordingSoundPlayer>();
    std::shared_ptr<FakeSocketLayer> socketLayer = std::make_shared<FakeSocketLayer>();
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    // Empty: the window keeps its codes in the settings file, as the product does.
    std::shared_ptr<CodeStore> codes;
    QTime now{10, 15, 30};
    int endRequests = 0;
    // A page address nobody answers on: the public lookup fails at once.
    QString publicUrl = QStringLiteral("http://127.0.0.1:9/resources/tools/getpublicip.shtml");

    Services make()
    {
        Services services;
        services.showMessage = messages.function();
        services.clock = [this] { return now; };
        services.processStarter = starter;
        services.soundPlayer = sound;
        services.socketLayer = socketLayer;
        services.tray = tray;
        services.codes = codes;
        services.publicAddressUrl = publicUrl;
        services.endProcess = [this] { ++endRequests; };
        return services;
    }
};
