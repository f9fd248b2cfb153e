#pragma once

#include <QWidget>

class QFrame;
class QPushButton;

namespace garvelo {
class PictureBox;
}

namespace garvelo::help {

// The About box: a window without a title bar, with no button in the task bar, filled by the
// About picture in a frame, with an OK button over the picture's lower right part. It is not
// modal; F1 in it opens help topic 10.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    explicit Form2(QWidget *owner = nullptr);

    // Form2 Load: centres the box on the screen.
    void Form2Load();

    // The outer size, border included, in twips.
    double widthTwips() const;
    double heightTwips() const;

    QPushButton *Command1;
    QFrame *Frame1;
    PictureBox *Picture1;

private:
    // OK: unloads the box.
    void Command1Click();
};

// Help > About: shows the About box, loading it first (which centres it) when it is not
// loaded; while it is loaded the same box shows where it is.
void abouthelpClick(QWidget *owner);

// The About box while it is loaded, else nullptr.
Form2 *loadedForm2();

} // namespace garvelo::help
