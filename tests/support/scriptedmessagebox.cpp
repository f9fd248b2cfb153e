/*
 * Installs itself over the previous message box provider and answers each request in a fixed
 * order.
 */
#include "scriptedmessagebox.h"

namespace garvelo {

ScriptedMessageBox::ScriptedMessageBox()
    : m_previous(&messageBoxProvider())
{
    setMessageBoxProvider(this);
}

ScriptedMessageBox::~ScriptedMessageBox()
{
    setMessageBoxProvider(m_previous);
}

int ScriptedMessageBox::showMessage(const MessageBoxRequest &request)
{
    m_messages.append(request);
    // An OK-only message leaves the queue untouched, so queued answers wait for the next real
    // question.
    if (request.buttons == QMessageBox::Ok)
        return MsgBoxOk;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return request.defaultButton;
}

} // namespace garvelo
