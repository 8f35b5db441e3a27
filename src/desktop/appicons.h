// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QIcon>

class QStyle;

// The program's pictures, from the resources built into the desktop library.
class AppIcons
{
public:
    AppIcons() = delete;

    // The traffic light of the title bars and the task switcher.
    static QIcon window();
    // Its square version with a light outline, for the notification area only.
    static QIcon tray();

    // The application's style, with the picture of the menu bar's overflow button read only when the
    // button is first drawn. The stock picture is read through an image reader that loads every image
    // plugin of the system first, about a millisecond at every start-up, for a button that shows only
    // when the menu bar is too narrow for its menus. Everything else is the style's own.
    static QStyle *styleWithDeferredPictures();
};
