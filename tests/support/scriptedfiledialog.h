#pragma once

#include "runtime/dialogs/filedialogprovider.h"

#include <QList>

#include <deque>

namespace garvelo {

// A file dialog for tests: it answers from a queue instead of showing a window, and records
// every request. While it lives it is the installed provider; its destructor puts back the
// one that was installed before.
class ScriptedFileDialog : public FileDialogProvider
{
public:
    ScriptedFileDialog();
    ~ScriptedFileDialog() override;
    ScriptedFileDialog(const ScriptedFileDialog &) = delete;
    ScriptedFileDialog &operator=(const ScriptedFileDialog &) = delete;

    // Queues the next answer: the user confirms this name, as typed into the file-name box
    // (absolute, or relative to the folder the dialog starts in).
    void answer(const QString &name);
    // Queues the next answer: the user cancels.
    void cancel();

    // An empty queue answers Cancel, as if the user pressed Escape.
    std::optional<QString> chooseFile(const FileDialogRequest &request) override;

    const QList<FileDialogRequest> &requests() const { return m_requests; }
    FileDialogRequest lastRequest() const { return m_requests.value(m_requests.size() - 1); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

private:
    struct Answer
    {
        bool confirmed;
        QString name;
    };
    std::deque<Answer> m_answers;
    QList<FileDialogRequest> m_requests;
    FileDialogProvider *m_previous;
};

} // namespace garvelo
