#pragma once

#include <QIcon>

// The program's pictures, from the resources built into the desktop library.
namespace AppIcons {

// The traffic light of the title bars and the task switcher.
QIcon window();
// Its square version with a light outline, for the notification area only.
QIcon tray();

} // namespace AppIcons
