// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "reception/soundfile.h"

#include <QString>

#include <memory>

// Starting a channel's program and playing the acceptance sound. Both return at once and never
// report a failure: an accepted frame stays accepted whatever its program or sound does.
namespace ChannelActions {

class ProcessStarter
{
public:
    virtual ~ProcessStarter() = default;
    // Starts the command line (program, then arguments) without waiting and without a shell.
    virtual void start(const QString &commandLine) = 0;
};

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays the file in the background, cutting off whatever is still playing; silent when the file
    // is missing or cannot be played.
    virtual void play(const QString &filePath) = 0;
};

class DetachedProcessStarter final : public ProcessStarter
{
public:
    void start(const QString &commandLine) override;
};

// Plays through the desktop's audio output; silent where there is none or the file cannot be played.
// The work is done by the sound module, loaded on the first play (see soundmodule.h).
class SystemSoundPlayer final : public SoundPlayer
{
public:
    SystemSoundPlayer();
    ~SystemSoundPlayer() override;
    SystemSoundPlayer(const SystemSoundPlayer &) = delete;
    SystemSoundPlayer &operator=(const SystemSoundPlayer &) = delete;
    void play(const QString &filePath) override;

private:
    std::unique_ptr<SoundPlayer> m_player;
    bool m_loadTried = false;
    SoundProblemLog m_problems; // until the module is loaded; then it keeps its own
};

// The sound file of an accepted frame: a full path as it stands, a relative one taken from the
// application folder. Empty when the text is empty: no sound.
QString acceptanceSoundPath(const QString &applicationDir, const QString &soundText);

} // namespace ChannelActions
