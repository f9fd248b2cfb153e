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
    return MsgBoxOk;
}

} // namespace garvelo
