#include "form1.h"

#include "artwork.h"

#include "help/contextmenu.h"
#include "help/form2.h"
#include "help/helpmodule.h"
#include "logbook/fuelpage.h"
#include "logbook/handlers.h"
#include "logbook/maintenancepage.h"
#include "logbook/pagecontrols.h"
#include "logbook/serviceslist.h"
#include "reports/reportbuttons.h"
#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/twips.h"
#include "runtime/dialogs/commondialog.h"
#include "runtime/helpengine/whatsthis.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace garvelo::app {

namespace {

constexpr double kClientWidth = 7755;
constexpr double kClientHeight = 3840;

} // namespace

Form1::Form1()
    : CommonDialog1(new CommonDialog(this)), fileCommands(sources, *CommonDialog1, this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Garvelo"));
    setWindowIcon(programIcon());
    // The controls' default font.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);
    // A fixed single border with a control box, no minimise or maximise button, and the
    // What's This? button in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);

    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));
    CommonDialog1->setCancelError(true);
    CommonDialog1->setDialogTitle(QStringLiteral("Open..."));
    CommonDialog1->setFilter(QStringLiteral("Garvelo Files|*.gvl|GVL 3.x files|*.mdb|All Files|*.*"));
    CommonDialog1->setDefaultExt(QStringLiteral(".gvl"));
    CommonDialog1->setFileName(QString());

    buildMenus();
    buildPages();
    setKeyboardOrder();
    buildContextHelp();
    // A fixed single border: the window keeps the size its client area and menu bar give it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();

    // Every data source opens itself from its settings as the window loads.
    sources.openAtLoad();
}

Form1::~Form1() = default;

void Form1::buildMenus()
{
    filebar = menuBar()->addMenu(QStringLiteral("&File"));
    filebar->setObjectName(QStringLiteral("filebar"));
    newfile = filebar->addAction(QStringLiteral("&New"));
    newfile->setObjectName(QStringLiteral("newfile"));
    openfile = filebar->addAction(QStringLiteral("&Open"));
    openfile->setObjectName(QStringLiteral("openfile"));
    sepbar = filebar->addSeparator();
    sepbar->setObjectName(QStringLiteral("sepbar"));
    exitfile = filebar->addAction(QStringLiteral("E&xit"));
    exitfile->setObjectName(QStringLiteral("exitfile"));

    helpbar = menuBar()->addMenu(QStringLiteral("&Help"));
    helpbar->setObjectName(QStringLiteral("helpbar"));
    contentfile = helpbar->addAction(QStringLiteral("&Contents"));
    contentfile->setObjectName(QStringLiteral("contentfile"));
    abouthelp = helpbar->addAction(QStringLiteral("&About"));
    abouthelp->setObjectName(QStringLiteral("abouthelp"));

    // The context menu never shows in the menu bar; it only pops up.
    mnubtncontextmenu = new QMenu(QStringLiteral("context menu"), this);
    mnubtncontextmenu->setObjectName(QStringLiteral("mnubtncontextmenu"));
    whatsthisagain = mnubtncontextmenu->addAction(QStringLiteral("What's This?"));
    whatsthisagain->setObjectName(QStringLiteral("whatsthisagain"));

    connect(newfile, &QAction::triggered, this, [this] { logbook::runHandler(this, [this] { fileCommands.newfileClick(); }); });
    connect(openfile, &QAction::triggered, this,
            [this] { logbook::runHandler(this, [this] { fileCommands.openfileClick(); }); });
    connect(exitfile, &QAction::triggered, this, &Form1::exitfileClick);
    connect(contentfile, &QAction::triggered, this, [] { help::contentfileClick(); });
    connect(abouthelp, &QAction::triggered, this, [this] { help::abouthelpClick(this); });
}

void Form1::buildPages()
{
    auto *client = new QWidget(this);
    client->setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    setCentralWidget(client);

    // The rule along the top edge, under the menu bar.
    Line1 = new QFrame(client);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setGeometry(0, 0, twipsToPixels(7740) + 1, 1);

    SSTab1 = new TabControl(client);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    placeInTwips(SSTab1, 0, 45, 7755, 3795);
    QFont tabFont(QStringLiteral("Arial"));
    tabFont.setPointSizeF(8.25);
    SSTab1->setTabFont(tabFont);
    const int first = SSTab1->addTab(QStringLiteral("Maintenance Entries"));
    const int second = SSTab1->addTab(QStringLiteral("Gas Mileage"));
    const int third = SSTab1->addTab(QStringLiteral("Services and Reports"));

    Picture1 = new PictureBox;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPictureFile(maintenanceTextureFile());
    SSTab1->addToTab(first, Picture1);
    placeInTwips(Picture1, 90, 360, 7575, 3345);

    Picture2 = new PictureBox;
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPictureFile(fuelTextureFile());
    SSTab1->addToTab(second, Picture2);
    placeInTwips(Picture2, 90, 405, 7575, 3300);

    Picture3 = new PictureBox;
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setPictureFile(servicesTextureFile());
    SSTab1->addToTab(third, Picture3);
    placeInTwips(Picture3, 90, 405, 7575, 3300);

    maintenance = new logbook::MaintenancePage(Picture1, sources);
    fuel = new logbook::FuelPage(Picture2, sources);
    DBGrid3 = logbook::createServicesGrid(Picture3, sources);
    Command5 = logbook::createButton(Picture3, "Command5", QStringLiteral("Gas Mileage Report"));
    placeInTwips(Command5, 2565, 360, 1635, 375);
    Command6 = logbook::createButton(Picture3, "Command6", QStringLiteral("Maintenance Detail"));
    placeInTwips(Command6, 2565, 810, 1635, 375);
    connect(Command5, &QPushButton::clicked, this, [this] { reports::Command5Click(this, sources.Data2, *CommonDialog1); });
    connect(Command6, &QPushButton::clicked, this, [this] { reports::Command6Click(this, sources.Data1, *CommonDialog1); });

    SSTab1->setCurrentTab(first);
}

void Form1::setKeyboardOrder()
{
    // One order across all three pages; the controls of the pages behind are hidden, so Tab
    // passes them over, and the tab control itself takes no focus.
    const QList<QWidget *> order = {
        fuel->Command3,           fuel->Text5,          fuel->Text6,          fuel->Text7,
        fuel->Text8,              fuel->Command4,       maintenance->Command1, maintenance->Command2,
        Picture1,                 maintenance->DBGrid1->view(), Picture2,      fuel->DBGrid2->view(),
        Picture3,                 DBGrid3->view(),      Command5,             Command6,
        maintenance->Text1,       maintenance->Text2,   maintenance->Text3,   maintenance->Text4,
        maintenance->Combo1,      maintenance->DBCombo2,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void Form1::buildContextHelp()
{
    // The ten controls that carry a What's This? topic. Each answers the window's What's
    // This? mode and, on the right button, pops up the context menu, whose one item shows
    // that control's topic. The tab control answers only on its tab row and the margin
    // around its page.
    auto offer = [this](QWidget *control, int topic, const QList<QWidget *> &parts,
                        std::function<bool(const QPoint &)> answersAt = {}) {
        setWhatsThisHelpId(control, topic, answersAt);
        help::watchMouseUp(control, parts,
                           [this, control](Qt::MouseButton button) {
                               help::controlMouseUp(button, control, WhatsThisTarget, mnubtncontextmenu);
                           },
                           std::move(answersAt));
    };
    offer(maintenance->Command1, 1, {maintenance->Command1});
    offer(maintenance->DBGrid1, 2, help::gridParts(maintenance->DBGrid1));
    offer(maintenance->Command2, 3, {maintenance->Command2});
    offer(fuel->Command3, 4, {fuel->Command3});
    offer(fuel->DBGrid2, 5, help::gridParts(fuel->DBGrid2));
    offer(fuel->Command4, 6, {fuel->Command4});
    offer(DBGrid3, 7, help::gridParts(DBGrid3));
    offer(Command5, 8, {Command5});
    offer(Command6, 9, {Command6});
    offer(SSTab1, 15, {SSTab1, SSTab1->tabBar()},
          [this](const QPoint &pos) { return help::tabControlAnswersAt(SSTab1, pos); });

    connect(whatsthisagain, &QAction::triggered, this, [this] { help::whatsthisagainClick(WhatsThisTarget); });
    help::addWhatsThisKey(this);
}

double Form1::widthTwips() const
{
    // The outer size, frame included, as far as the window system tells it before the window
    // is first shown.
    return pixelsToTwips(frameGeometry().width());
}

double Form1::heightTwips() const
{
    return pixelsToTwips(frameGeometry().height());
}

void Form1::Form1Load()
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    winId(); // the native window exists now, so its frame can be measured
    double left = 0;
    double top = 0;
    resumeNext([&] { left = (pixelsToTwips(screen.width()) - widthTwips()) / 2; });
    resumeNext([&] { top = (pixelsToTwips(screen.height()) - heightTwips()) / 2; });
    move(screen.x() + twipsToPixels(left), screen.y() + twipsToPixels(top));
    resumeNext([this] { help::SetupHelp(this); });
    resumeNext([this] { show(); });
    resumeNext([this] { CommonDialog1->setFileName(logbook::DefaultLogbookName); });
    resumeNext([this] { fileCommands.openfileClick(); });
}

void Form1::exitfileClick()
{
    // Ends the program at once: nothing is saved, no further handler runs.
    QCoreApplication::exit(0);
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
    QCoreApplication::exit(0);
}

} // namespace garvelo::app
