#pragma once

#include <QString>

namespace garvelo {

// The application's help file: the one What's This? help and F1 help look topics up in.
// Empty until the program names one.
QString helpFile();
void setHelpFile(const QString &path);

} // namespace garvelo
