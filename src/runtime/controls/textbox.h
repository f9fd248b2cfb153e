#pragma once

#include <QLineEdit>

namespace garvelo {

// A one-line text box. Unlike a plain line edit it keeps its insertion point when it gets
// the keyboard focus, whichever way the focus came, instead of selecting all of its text.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

signals:
    // The box has just received the keyboard focus (by Tab, a click or setFocus).
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace garvelo
