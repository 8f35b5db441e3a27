#include "desktop/appicons.h"

// Resources of a static library must be registered by hand, outside any namespace.
static void initDesktopIcons()
{
    Q_INIT_RESOURCE(desktop);
}

namespace AppIcons {

QIcon window()
{
    initDesktopIcons();
    return QIcon(QStringLiteral(":/quorvantel/semaforo.svg"));
}

QIcon tray()
{
    initDesktopIcons();
    return QIcon(QStringLiteral(":/quorvantel/semaforo-tray.svg"));
}

} // namespace AppIcons
