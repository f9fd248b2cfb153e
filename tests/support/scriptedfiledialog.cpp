/*
 * Keeps the scripted dialog installed as the provider for its lifetime and answers each file
 * request from a first-in, first-out queue.
 */
#include "scriptedfiledialog.h"

namespace garvelo {

ScriptedFileDialog::ScriptedFileDialog()
    : m_previous(&fileDialogProvider())
{
    setFileDialogProvider(this);
}

ScriptedFileDialog::~ScriptedFileDialog()
{
    setFileDialogProvider(m_previous);
}

void ScriptedFileDialog::answer(const QString &name)
{
    m_answers.push_back({true, name});
}

void ScriptedFileDialog::cancel()
{
    m_answers.push_back({false, QString()});
}

std::optional<QString> ScriptedFileDialog::chooseFile(const FileDialogRequest &request)
{
    m_requests.append(request);
    // The request is recorded even when no answer is queued, so requests() also counts calls that
    // were answered with Cancel by default.
    if (m_answers.empty())
        return std::nullopt;
    const Answer next = m_answers.front();
    m_answers.pop_front();
    if (!next.confirmed)
        return std::nullopt;
    return next.name;
}

} // namespace garvelo
