#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace garvelo::help {

// The name of the help file, looked for in the program's folder.
inline const QString HelpFileName = QStringLiteral("GARVEL~2.HLP");

// The help file's path for a program folder: the folder as given, then the name, with a "/"
// between them unless the folder already ends in one (blanks around the folder are ignored
// for that test only).
QString helpFilePathFor(const QString &programFolder);

// Records `owner` as the owner of the program's help window and names the application's
// help file: "GARVEL~2.HLP" in the program's folder. What's This? and F1 help use that file.
void SetupHelp(QWidget *owner);

// The owner recorded by SetupHelp.
QWidget *HelpOwnerWindow();

// Asks the help engine to show topic `context` of the application's help file. What the
// engine answers is not looked at; a missing file or topic is its own to report.
void ShowHelpContext(int context);

// Help > Contents: topic 10.
void contentfileClick();

} // namespace garvelo::help
