// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "settings/receiversettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

// The receiver's live state: what a frame is judged against and what an acceptance runs. The window
// binds its fields to it, so an edit or a tick counts for the next frame at once, saved or not; the
// settings file fills it at start-up. Each change is signalled once, and only when it is one.
class ReceiverState : public QObject
{
    Q_OBJECT

public:
    static constexpr int RemoteCount = ReceiverKeys::RemoteCount;
    static constexpr int ChannelCount = 4;

    explicit ReceiverState(QObject *parent = nullptr);

    // Everything the settings file gave at start-up (the remote table included).
    void apply(const ReceiverConfiguration &configuration);
    // The flags and codes alone ("Rileggi").
    void applyRemotes(const RemoteTable &remotes);

    QString portText() const { return m_portText; }
    void setPortText(const QString &text);

    // The receiver number as typed, and as the judgement reads it.
    QString receiverNumberText() const { return m_receiverNumberText; }
    std::int64_t receiverNumber() const { return m_receiverNumber; }
    void setReceiverNumberText(const QString &text);

    QString channelCommand(int channel) const; // 0..3; empty for any other
    void setChannelCommand(int channel, const QString &commandLine);

    // The sound file as typed, relative to the program's folder.
    QString sound() const { return m_sound; }
    void setSound(const QString &text);

    bool isEnabled(int remote) const; // remote 1..128; false for any other
    void setEnabled(int remote, bool enabled);
    std::array<bool, RemoteCount> enabledFlags() const { return m_enabled; }

    std::int32_t expectedCode(int remote) const; // remote 1..128
    void setExpectedCode(int remote, std::int32_t code);
    const std::array<std::int32_t, RemoteCount> &expectedCodes() const { return m_codes; }

    // The configuration the user saves: the edited fields as they stand.
    ReceiverConfiguration configuration() const;

signals:
    void portTextChanged(const QString &text);
    void receiverNumberTextChanged(const QString &text);
    void channelCommandChanged(int channel, const QString &commandLine);
    void soundChanged(const QString &text);
    void enabledChanged(int remote, bool enabled);
    void expectedCodeChanged(int remote, std::int32_t code);

private:
    QString m_portText;
    QString m_receiverNumberText;
    std::int64_t m_receiverNumber = 0;
    std::array<QString, ChannelCount> m_channels;
    QString m_sound;
    std::array<bool, RemoteCount> m_enabled{};
    std::array<std::int32_t, RemoteCount> m_codes{};
};
