#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace garvelo {

// Style values of msgBox: one icon, and the OK button only.
namespace MsgBoxStyle {
inline constexpr int OkOnly = 0;        // no icon
inline constexpr int Critical = 16;     // critical-stop icon
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
} // namespace MsgBoxStyle

// What msgBox returns when the user closes the box with OK.
inline constexpr int MsgBoxOk = 1;

// What a message box is asked to show.
struct MessageBoxRequest
{
    QWidget *parent = nullptr;   // the window the box is modal to
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    // The buttons offered, and the one Enter presses; OK alone for a message.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The one place a message box is shown. The program uses a modal QMessageBox; tests install
// a ScriptedMessageBox that records the request and answers at once.
class MessageBoxProvider
{
public:
    virtual ~MessageBoxProvider() = default;
    // Shows the box and returns the button the user pressed: MsgBoxOk for a box with OK
    // alone, otherwise the QMessageBox::StandardButton.
    virtual int showMessage(const MessageBoxRequest &request) = 0;
};

class QtMessageBoxProvider : public MessageBoxProvider
{
public:
    int showMessage(const MessageBoxRequest &request) override;
};

// The installed provider; setMessageBoxProvider(nullptr) puts the Qt box back. The caller
// keeps ownership of the provider it installs.
MessageBoxProvider &messageBoxProvider();
void setMessageBoxProvider(MessageBoxProvider *provider);

// Shows a modal message box over parent's window and returns the button pressed. style is
// one of the MsgBoxStyle values; an empty title gives the application's display name. A style
// asking for other buttons or options throws std::invalid_argument: only OK is offered.
int msgBox(QWidget *parent, const QString &text, int style = MsgBoxStyle::OkOnly,
           const QString &title = QString());

// Asks the user to choose: a modal box over parent's window with the icon of `style` (one of
// the MsgBoxStyle values), the given buttons and `defaultButton` for Enter. Returns the button
// pressed; closing the box any other way answers Cancel when it is offered.
QMessageBox::StandardButton askUser(QWidget *parent, const QString &text, int style,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QString &title);

} // namespace garvelo
