#include "form2.h"

#include "runtime/controls/picturebox.h"
#include "runtime/controls/twips.h"
#include "runtime/helpengine/f1help.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace garvelo::help {

namespace {

constexpr double kClientWidth = 7530;
constexpr double kClientHeight = 4560;
// The fixed single border around the client area.
constexpr int kBorder = 1;

QPointer<Form2> g_form2;

} // namespace

Form2::Form2(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setWindowIcon(QIcon());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);

    // The border, drawn by a frame round the client area.
    auto *border = new QFrame(this);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(kBorder);
    const QSize client(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    setFixedSize(client + QSize(2 * kBorder, 2 * kBorder));
    border->setGeometry(rect());
    auto *area = new QWidget(border);
    area->setGeometry(QRect(QPoint(kBorder, kBorder), client));

    Frame1 = new QFrame(area);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    placeInTwips(Frame1, 0, -60, 7530, 4620);

    Picture1 = new PictureBox(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPicture(QPixmap(QStringLiteral(":/garvelo/about.png")));
    placeInTwips(Picture1, 45, 150, 7440, 4425);

    Command1 = new QPushButton(QStringLiteral("OK"), area);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Not the box's default button; Enter presses it while it has the focus, as Space does.
    Command1->setAutoDefault(true);
    placeInTwips(Command1, 6435, 3735, 735, 330);
    Command1->raise();
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1Click);

    // OK first in the tab order: it has the focus when the box shows. The picture takes none.
    Frame1->setFocusPolicy(Qt::NoFocus);
    Picture1->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(Command1);

    setHelpContextId(this, 10);
}

double Form2::widthTwips() const
{
    return pixelsToTwips(frameGeometry().width());
}

double Form2::heightTwips() const
{
    return pixelsToTwips(frameGeometry().height());
}

void Form2::Form2Load()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect whole = screen ? screen->geometry() : QRect();
    const double left = (pixelsToTwips(whole.width()) - widthTwips()) / 2;
    const double top = (pixelsToTwips(whole.height()) - heightTwips()) / 2;
    move(whole.x() + twipsToPixels(left), whole.y() + twipsToPixels(top));
}

void Form2::Command1Click()
{
    close(); // unloaded: the next Help > About loads it anew
}

void abouthelpClick(QWidget *owner)
{
    if (!g_form2) {
        g_form2 = new Form2(owner);
        g_form2->Form2Load();
    }
    g_form2->show();
    g_form2->raise();
    g_form2->activateWindow();
    g_form2->Command1->setFocus();
}

Form2 *loadedForm2()
{
    return g_form2;
}

} // namespace garvelo::help
