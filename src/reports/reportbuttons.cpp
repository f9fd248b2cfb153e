#include "reportbuttons.h"

#include "gasmileage.h"
#include "maintenancedetail.h"

#include "logbook/handlers.h"
#include "runtime/data/datasource.h"
#include "runtime/dialogs/commondialog.h"
#include "runtime/dialogs/messagebox.h"
#include "runtime/printer/systemprinter.h"

#include <QApplication>
#include <QProgressDialog>

#include <functional>

namespace garvelo::reports {

namespace {

// Shows the busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

using ReportBody = std::function<void(Printer &, const ReportProgress &)>;

void runReport(QWidget *window, DataSource &source, const QString &jobTitle, const ReportBody &body)
{
    try {
        // Without a printer nothing happens, not even the re-query.
        SystemPrinter device;
        device.setJobTitle(jobTitle);
        // An entry being typed is saved first, so that the report lists it and the re-query
        // does not drop it unasked. One that cannot be saved stays for correction, and nothing
        // prints, unless the user discards it and prints without it.
        if (!logbook::saveOrDiscardEntry(window, source, QStringLiteral("print the report without it")))
            return;

        BusyCursor busy;
        // Shows itself only when the report takes longer than a moment.
        QProgressDialog progress(QStringLiteral("Printing the %1...").arg(jobTitle.toLower()), QString(), 0, 1, window);
        progress.setWindowTitle(QStringLiteral("Garvelo"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(700);
        progress.setValue(0);
        Printer printer(device);
        body(printer, [&progress](int done, int total) {
            // The last step, handing the document to the printer, follows the rows.
            if (progress.maximum() != total + 1)
                progress.setMaximum(total + 1);
            if (done % 64 == 0 || done == total)
                progress.setValue(done);
        });
        progress.setValue(progress.maximum());
    } catch (const RuntimeError &e) {
        msgBox(window, e.description(), MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
    }
}

} // namespace

void Command5Click(QWidget *window, DataSource &Data2, const CommonDialog &CommonDialog1)
{
    runReport(window, Data2, QStringLiteral("Gas mileage report"), [&](Printer &printer, const ReportProgress &progress) {
        printGasMileage(Data2, CommonDialog1.fileTitle(), printer, progress);
    });
}

void Command6Click(QWidget *window, DataSource &Data1, const CommonDialog &CommonDialog1)
{
    runReport(window, Data1, QStringLiteral("Maintenance detail report"),
              [&](Printer &printer, const ReportProgress &progress) {
                  printMaintenanceDetail(Data1, CommonDialog1.fileTitle(), printer, progress);
              });
}

} // namespace garvelo::reports
