/*
 * msgBox and askUser both fill a MessageBoxRequest and hand it to the installed provider, or to
 * the Qt one. The icon comes from the style value and the owner is the parent's top-level window.
 * The title defaults to the application's display name. They differ only in the buttons and the
 * default button they set.
 */
#include "messagebox.h"

#include <QGuiApplication>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace garvelo {

namespace {

MessageBoxProvider *g_installed = nullptr;

// Only the five listed values map. Any other value, including a sum such as 16 + 1, throws before
// a box is shown.
QMessageBox::Icon iconForStyle(int style)
{
    switch (style) {
    case MsgBoxStyle::OkOnly:
        return QMessageBox::NoIcon;
    case MsgBoxStyle::Critical:
        return QMessageBox::Critical;
    case MsgBoxStyle::Question:
        return QMessageBox::Question;
    case MsgBoxStyle::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxStyle::Information:
        return QMessageBox::Information;
    default:
        throw std::invalid_argument("msgBox: unsupported style " + std::to_string(style)
                                    + " (only an icon with the OK button is offered)");
    }
}

} // namespace

int QtMessageBoxProvider::showMessage(const MessageBoxRequest &request)
{
    QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
    // NoButton leaves the default to QMessageBox itself.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    const int pressed = box.exec();
    // With OK as the only button, any way of closing the box is reported as MsgBoxOk (1).
    // Otherwise exec()'s value is returned as the button pressed.
    return request.buttons == QMessageBox::Ok ? MsgBoxOk : pressed;
}

MessageBoxProvider &messageBoxProvider()
{
    static QtMessageBoxProvider qtBox;
    return g_installed ? *g_installed : qtBox;
}

void setMessageBoxProvider(MessageBoxProvider *provider)
{
    g_installed = provider;
}

int msgBox(QWidget *parent, const QString &text, int style, const QString &title)
{
    MessageBoxRequest request;
    request.icon = iconForStyle(style);
    // The top-level window is used so the box is modal to the whole window, not one child widget.
    request.parent = parent ? parent->window() : nullptr;
    request.text = text;
    request.title = title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
    return messageBoxProvider().showMessage(request);
}

QMessageBox::StandardButton askUser(QWidget *parent, const QString &text, int style,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QString &title)
{
    MessageBoxRequest request;
    request.icon = iconForStyle(style);
    request.parent = parent ? parent->window() : nullptr;
    request.text = text;
    request.title = title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    // The provider's int is taken as a StandardButton value unchanged.
    return static_cast<QMessageBox::StandardButton>(messageBoxProvider().showMessage(request));
}

} // namespace garvelo
