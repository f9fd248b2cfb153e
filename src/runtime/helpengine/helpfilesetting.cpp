/*
 * Keeps the application's help file path in one function-local static, empty until setHelpFile
 * sets it.
 */
#include "helpfilesetting.h"

namespace garvelo {

namespace {
QString &applicationHelpFile()
{
    static QString path;
    return path;
}
} // namespace

QString helpFile()
{
    return applicationHelpFile();
}

void setHelpFile(const QString &path)
{
    applicationHelpFile() = path;
}

} // namespace garvelo
