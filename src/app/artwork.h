#pragma once

#include <QIcon>
#include <QPixmap>

namespace garvelo::app {

// The window's icon: an ignition key in its lock, at 32 x 32 and 16 x 16.
QIcon programIcon();

// The three page textures, each at least as large as its page.
QPixmap maintenanceTexture(); // fine light green and blue speckles on white
QPixmap fuelTexture();        // dense multicoloured diagonal streaks on slate blue
QPixmap servicesTexture();    // beige stucco

} // namespace garvelo::app
