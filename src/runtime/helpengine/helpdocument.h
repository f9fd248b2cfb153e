#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace garvelo {

// One topic of a help file: the context number the program asks for, a title and HTML text.
struct HelpTopic
{
    int contextId = 0;
    QString title;
    QString html;
};

// A help file: UTF-8 text made of topics, each keyed by its context number.
//
//   <!-- Comments may stand between topics. -->
//   <topic id="10" title="Contents">
//   <p>Any HTML a QTextBrowser shows. A link to another topic of the same file:
//   <a href="topic:2">the maintenance grid</a>.</p>
//   </topic>
//
// - id: the context number, a whole number, unique in the file. Required.
// - title: optional, shown as the help window's title; write &quot; &amp; &lt; &gt; for
//   " & < >. Attribute values stand in double quotes; no other attributes are known.
// - A topic's text is everything between its start tag and the next </topic>; it may not
//   hold another <topic>. Tag names are matched without regard to case.
// - Between topics only white space and <!-- comments --> may stand, so a mistyped tag is
//   reported rather than lost.
class HelpDocument
{
public:
    enum class Status { Loaded, NotFound, Unreadable, Malformed };

    // Reads and parses the file. A missing file is NotFound, one that cannot be read
    // Unreadable, one that breaks the rules above Malformed (with the line in errorString()).
    static HelpDocument load(const QString &path);
    static HelpDocument parse(const QString &text);

    Status status() const { return m_status; }
    bool isLoaded() const { return m_status == Status::Loaded; }
    // Why the file was not loaded, e.g. "line 7: the topic has no id".
    QString errorString() const { return m_error; }

    // The topic with this context number, or nullptr.
    const HelpTopic *topic(int contextId) const;
    QList<int> contextIds() const { return m_topics.keys(); }

private:
    Status m_status = Status::NotFound;
    QString m_error;
    QMap<int, HelpTopic> m_topics;
};

} // namespace garvelo
