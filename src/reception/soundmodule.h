// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

// The sound module: a library loaded when the first acceptance sound plays, so that the receiver
// does not pull in Qt Multimedia and the audio system until it needs them. It exports one C
// function returning a new player that the caller owns; the module stays loaded for good.

namespace ChannelActions {
class SoundPlayer;
}

#define QUORVANTEL_SOUND_FACTORY "quorvantel_create_sound_player"

extern "C" {
using QuorvantelSoundFactory = ChannelActions::SoundPlayer *(*)();
}
