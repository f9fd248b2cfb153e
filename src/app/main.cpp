/*
 * Creates the application and the main window, runs the window's start-up, then enters the event
 * loop.
 */
#include "app/form1.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Garvelo"));
    garvelo::app::Form1 form1;
    form1.Form1Load();
    return QApplication::exec();
}
