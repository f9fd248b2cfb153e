/*
 * Holds the help window's owner and sets the application's help file at start-up. SetupHelp
 * supplies the owner and names the file that each later ShowHelpContext call passes to the help
 * engine.
 */
#include "helpmodule.h"

#include "runtime/helpengine/helpfilesetting.h"
#include "runtime/helpengine/winhelp.h"

#include <QCoreApplication>
#include <QWidget>

namespace garvelo::help {

namespace {
// A guarded pointer: it reads as null once the owner window is destroyed.
QPointer<QWidget> g_owner;
} // namespace

QString helpFilePathFor(const QString &programFolder)
{
    if (programFolder.trimmed().endsWith(QLatin1Char('/')))
        return programFolder + HelpFileName;
    return programFolder + QLatin1Char('/') + HelpFileName;
}

void SetupHelp(QWidget *owner)
{
    g_owner = owner;
    setHelpFile(helpFilePathFor(QCoreApplication::applicationDirPath()));
}

QWidget *HelpOwnerWindow()
{
    return g_owner;
}

void ShowHelpContext(int context)
{
    winHelp(g_owner, helpFile(), HelpCommand::Context, context);
}

void contentfileClick()
{
    ShowHelpContext(10);
}

} // namespace garvelo::help
