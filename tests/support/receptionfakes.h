// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

// Stand-ins for what an acceptance does to the world: starting a program, playing a sound, storing
// the next code; and the receiver's state as the tests start it.

#include "reception/channelactions.h"
#include "reception/commandreceiver.h"

#include <QSet>
#include <QStringList>

#include <array>

class RecordingProcessStarter final : public ChannelActions::ProcessStarter
{
public:
    QStringList started;
    QStringList *events = nullptr; // when set, "start COMMAND" is appended at each start
    void start(const QString &commandLine) override
    {
        started.append(commandLine);
        if (events)
            events->append(QStringLiteral("start ") + commandLine);
    }
};

class RecordingSoundPlayer final : public ChannelActions::SoundPlayer
{
public:
    QStringList played;
    QStringList *events = nullptr; // when set, "play FILE" is appended at each play
    void play(const QString &filePath) override
    {
        played.append(filePath);
        if (events)
            events->append(QStringLiteral("play ") + filePath);
    }
};

// Codes in memory, with the order of events an acceptance causes, to show that the code is stored first.
class MemoryCodeStore final : public CodeStore
{
public:
    std::array<std::int32_t, 128> codes{};
    bool failWrites = false;
    QStringList *events = nullptr; // when set, "store N" is appended at each advance

    MemoryCodeStore() { codes.fill(1); }
    std::int32_t expected(int remote) const override { return codes.at(static_cast<std::size_t>(remote - 1)); }
    bool advance(int remote, std::int32_t next) override
    {
        codes.at(static_cast<std::size_t>(remote - 1)) = next;
        if (events)
            events->append(QStringLiteral("store %1").arg(next));
        return !failWrites;
    }
};

// The receiver's live state as the tests start it: receiver 1, remote 3 enabled, no programs, no sound.
class PresetState final : public ReceiverState
{
public:
    PresetState()
    {
        setReceiverNumberText(QStringLiteral("1"));
        setEnabled(3, true);
    }
};
