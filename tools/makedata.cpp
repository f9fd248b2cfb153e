// Build-time tool: makes the two data files the program expects beside it and never
// creates itself, an empty logbook "default.gvl" and a services database "services.gvb"
// with a short starter list. Usage: garvelo-makedata OUTPUT_FOLDER
#include "logbook/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: garvelo-makedata OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(args.at(1));
    const QStringList services = {
        QStringLiteral("Oil and filter change"), QStringLiteral("Tire rotation"),
        QStringLiteral("Brake pads"),            QStringLiteral("Air filter"),
        QStringLiteral("Fuel filter"),           QStringLiteral("Spark plugs"),
        QStringLiteral("Coolant flush"),         QStringLiteral("Transmission service"),
        QStringLiteral("Battery"),               QStringLiteral("Wiper blades"),
        QStringLiteral("Wheel alignment"),       QStringLiteral("Inspection"),
    };
    try {
        // Made afresh on every build: remove what an earlier build left.
        for (const char *name : {"default.gvl", "services.gvb"})
            QFile::remove(out.filePath(QString::fromLatin1(name)));
        garvelo::logbook::createLogbookFile(out.filePath(QStringLiteral("default.gvl")));
        garvelo::logbook::createServicesFile(out.filePath(QStringLiteral("services.gvb")), services);
    } catch (const garvelo::RuntimeError &e) {
        std::fprintf(stderr, "garvelo-makedata: %s\n", e.what());
        return 1;
    }
    return 0;
}
