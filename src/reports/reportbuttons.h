#pragma once

class QWidget;

namespace garvelo {
class CommonDialog;
class DataSource;
} // namespace garvelo

namespace garvelo::reports {

// Command5 Click: the gas mileage report on the system's default printer.
void Command5Click(QWidget *window, DataSource &Data2, const CommonDialog &CommonDialog1);

// Command6 Click: the maintenance detail report on the system's default printer.
void Command6Click(QWidget *window, DataSource &Data1, const CommonDialog &CommonDialog1);

} // namespace garvelo::reports
