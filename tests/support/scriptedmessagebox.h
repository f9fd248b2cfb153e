#pragma once

#include "runtime/dialogs/messagebox.h"

#include <QList>

namespace garvelo {

// A message box for tests: it records every request and answers at once without showing a
// window: OK to a message, and to a question the answer queued by answerNext() or else the
// question's default button.
// While it lives it is the installed provider; its destructor puts back the previous one.
class ScriptedMessageBox : public MessageBoxProvider
{
public:
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;
    ScriptedMessageBox(const ScriptedMessageBox &) = delete;
    ScriptedMessageBox &operator=(const ScriptedMessageBox &) = delete;

    int showMessage(const MessageBoxRequest &request) override;

    const QList<MessageBoxRequest> &messages() const { return m_messages; }
    MessageBoxRequest lastMessage() const { return m_messages.value(m_messages.size() - 1); }
    void clear() { m_messages.clear(); }
    // The button the next question is answered with.
    void answerNext(QMessageBox::StandardButton button) { m_answers.append(button); }

private:
    QList<MessageBoxRequest> m_messages;
    QList<QMessageBox::StandardButton> m_answers;
    MessageBoxProvider *m_previous;
};

} // namespace garvelo
