#include "artwork.h"

namespace garvelo::app {

// The pictures are drawn once, when the program is built (assets/makeart.cpp), and come
// from the program's resources.

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/garvelo/icon-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/garvelo/icon-16.png"), QSize(16, 16));
    return icon;
}

QString maintenanceTextureFile()
{
    return QStringLiteral(":/garvelo/maintenance.bmp");
}

QString fuelTextureFile()
{
    return QStringLiteral(":/garvelo/fuel.bmp");
}

QString servicesTextureFile()
{
    return QStringLiteral(":/garvelo/services.bmp");
}

} // namespace garvelo::app
