// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "reception/receiverstate.h"

namespace {

// Remotes are numbered 1 to RemoteCount. Every per-remote getter and setter checks with this
// before indexing, so remote 0 or RemoteCount + 1 is ignored or reads as false or 0.
bool isRemote(int remote)
{
    return remote >= 1 && remote <= ReceiverState::RemoteCount;
}

// Remote 1 is index 0 and remote RemoteCount is the last. Callers keep oneBased in range first,
// since 0 would wrap to the largest size_t.
std::size_t at(int oneBased)
{
    return static_cast<std::size_t>(oneBased - 1);
}

} // namespace

ReceiverState::ReceiverState(QObject *parent) : QObject(parent)
{
}

void ReceiverState::apply(const ReceiverConfiguration &configuration)
{
    // Each setter stores and signals only a real change, so applying the configuration already
    // held emits nothing, and listeners see the signals in this order.
    setPortText(configuration.port);
    for (int n = 0; n < ChannelCount; ++n)
        setChannelCommand(n, configuration.channelCommands[static_cast<std::size_t>(n)]);
    applyRemotes(configuration.remotes);
    setReceiverNumberText(configuration.receiverNumber);
    setSound(configuration.sound);
}

void ReceiverState::applyRemotes(const RemoteTable &remotes)
{
    // The loop runs over exactly the range isRemote accepts, so every entry of the table reaches
    // its setter.
    for (int remote = 1; remote <= RemoteCount; ++remote) {
        setEnabled(remote, remotes.enabled[at(remote)]);
        setExpectedCode(remote, remotes.codes[at(remote)]);
    }
}

void ReceiverState::setPortText(const QString &text)
{
    // Equal text neither stores nor signals, so a bound field that hands back the same text emits
    // nothing.
    if (text == m_portText)
        return;
    m_portText = text;
    emit portTextChanged(text);
}

void ReceiverState::setReceiverNumberText(const QString &text)
{
    if (text == m_receiverNumberText)
        return;
    m_receiverNumberText = text;
    // The number is parsed once, when its text changes, so the judgement of each frame reads it
    // without parsing. The signal carries only the text.
    m_receiverNumber = ReceiverKeys::receiverNumberFromText(text);
    emit receiverNumberTextChanged(text);
}

QString ReceiverState::channelCommand(int channel) const
{
    return channel >= 0 && channel < ChannelCount ? m_channels[static_cast<std::size_t>(channel)] : QString();
}

void ReceiverState::setChannelCommand(int channel, const QString &commandLine)
{
    // A channel outside 0..3 is ignored without a signal, like an unchanged command.
    if (channel < 0 || channel >= ChannelCount || m_channels[static_cast<std::size_t>(channel)] == commandLine)
        return;
    m_channels[static_cast<std::size_t>(channel)] = commandLine;
    emit channelCommandChanged(channel, commandLine);
}

void ReceiverState::setSound(const QString &text)
{
    if (text == m_sound)
        return;
    m_sound = text;
    emit soundChanged(text);
}

bool ReceiverState::isEnabled(int remote) const
{
    // A remote outside the range reads as disabled rather than indexing past the array.
    return isRemote(remote) && m_enabled[at(remote)];
}

void ReceiverState::setEnabled(int remote, bool enabled)
{
    if (!isRemote(remote) || m_enabled[at(remote)] == enabled)
        return;
    m_enabled[at(remote)] = enabled;
    emit enabledChanged(remote, enabled);
}

std::int32_t ReceiverState::expectedCode(int remote) const
{
    return isRemote(remote) ? m_codes[at(remote)] : 0;
}

void ReceiverState::setExpectedCode(int remote, std::int32_t code)
{
    if (!isRemote(remote) || m_codes[at(remote)] == code)
        return;
    m_codes[at(remote)] = code;
    emit expectedCodeChanged(remote, code);
}

ReceiverConfiguration ReceiverState::configuration() const
{
    ReceiverConfiguration configuration;
    // Port and receiver number are saved as typed, not as parsed, so text that is no number is
    // kept for the user to see again.
    configuration.port = m_portText;
    configuration.receiverNumber = m_receiverNumberText;
    configuration.channelCommands = m_channels;
    configuration.sound = m_sound;
    configuration.remotes.enabled = m_enabled;
    configuration.remotes.codes = m_codes;
    return configuration;
}
