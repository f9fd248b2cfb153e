#pragma once

#include <QIcon>
#include <QString>

namespace garvelo::app {

// The window's icon: an ignition key in its lock, at 32 x 32 and 16 x 16.
QIcon programIcon();

// The files of the three page textures, each at least as large as its page.
QString maintenanceTextureFile(); // fine light green and blue speckles on white
QString fuelTextureFile();        // dense multicoloured diagonal streaks on slate blue
QString servicesTextureFile();    // beige stucco

} // namespace garvelo::app
