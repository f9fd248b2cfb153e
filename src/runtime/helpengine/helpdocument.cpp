/*
 * Parses the help file format into topics keyed by context number, all or nothing. parse scans the
 * text once from the start. It skips white space, U+FEFF and comments, reads each topic's start
 * tag with readStartTag and takes the topic's body up to the next close tag. Any other text raises
 * a FormatError. parse catches a FormatError raised anywhere, keeps no topics and records the
 * error with its line. load only checks and reads the file, decoding it as UTF-8, before handing
 * the text to parse.
 */
#include "helpdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace garvelo {

namespace {

const QLatin1String TopicOpen("<topic");
const QLatin1String TopicClose("</topic>");
const QLatin1String CommentOpen("<!--");
const QLatin1String CommentClose("-->");

int lineAt(const QString &text, qsizetype offset)
{
    return static_cast<int>(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
}

bool startsTopic(const QString &text, qsizetype pos)
{
    const qsizetype after = pos + TopicOpen.size();
    // The name must be followed by white space or '>', so "<topics>" is no topic start; a "<topic"
    // at the very end of the text fails here and becomes text outside a topic.
    return QStringView(text).mid(pos).startsWith(TopicOpen, Qt::CaseInsensitive) && after < text.size()
           && (text.at(after).isSpace() || text.at(after) == QLatin1Char('>'));
}

QString decodeEntities(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // &amp; is decoded last, so "&amp;lt;" becomes the literal "&lt;" rather than "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// A problem in the file, reported with the line it was found on.
struct FormatError
{
    qsizetype offset;
    QString what;
};

HelpTopic readStartTag(const QString &text, qsizetype pos, qsizetype tagEnd)
{
    // \G anchors each match where the previous one ended, so attributes must follow one another
    // with only white space between them.
    static const QRegularExpression attribute(QStringLiteral("\\G\\s*([A-Za-z][\\w-]*)\\s*=\\s*\"([^\"]*)\""));
    const QString attributes = text.mid(pos + TopicOpen.size(), tagEnd - pos - TopicOpen.size());
    HelpTopic topic;
    bool hasId = false;
    qsizetype at = 0;
    for (;;) {
        const QRegularExpressionMatch match = attribute.match(attributes, at);
        if (!match.hasMatch())
            break;
        const QString name = match.captured(1).toLower();
        const QString value = decodeEntities(match.captured(2));
        if (name == QLatin1String("id")) {
            bool ok = false;
            // White space around the id is allowed, so " 12" reads as 12.
            topic.contextId = value.trimmed().toInt(&ok);
            if (!ok)
                throw FormatError{pos, QStringLiteral("the id \"%1\" is not a whole number").arg(value)};
            hasId = true;
        } else if (name == QLatin1String("title")) {
            topic.title = value;
        } else {
            // Names are compared lower-cased, so ID and Title are accepted; the message quotes the
            // name as it was written.
            throw FormatError{pos, QStringLiteral("unknown attribute \"%1\"").arg(match.captured(1))};
        }
        at = match.capturedEnd();
    }
    // Anything left after the last match, such as an unquoted value or a stray word, makes the tag
    // malformed.
    if (!QStringView(attributes).mid(at).trimmed().isEmpty())
        throw FormatError{pos, QStringLiteral("cannot read \"%1\" in the topic's start tag").arg(attributes.mid(at).trimmed())};
    if (!hasId)
        throw FormatError{pos, QStringLiteral("the topic has no id")};
    return topic;
}

} // namespace

HelpDocument HelpDocument::parse(const QString &text)
{
    // A topic start found anywhere in a body, even inside an HTML comment there, makes the file
    // malformed.
    static const QRegularExpression nestedTopic(QStringLiteral("<topic[\\s>]"), QRegularExpression::CaseInsensitiveOption);

    HelpDocument document;
    QMap<int, qsizetype> startOf;
    try {
        qsizetype pos = 0;
        while (pos < text.size()) {
            const QChar ch = text.at(pos);
            // U+FEFF counts as white space here, so a byte order mark left in the decoded text is
            // not reported as text outside a topic.
            if (ch.isSpace() || ch == QChar(0xfeff)) {
                ++pos;
            } else if (QStringView(text).mid(pos).startsWith(CommentOpen)) {
                const qsizetype end = text.indexOf(CommentClose, pos + CommentOpen.size());
                if (end < 0)
                    throw FormatError{pos, QStringLiteral("a comment is not closed")};
                pos = end + CommentClose.size();
            } else if (startsTopic(text, pos)) {
                // The first '>' ends the tag, so a '>' inside a title must be written &gt;.
                const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), pos);
                if (tagEnd < 0)
                    throw FormatError{pos, QStringLiteral("the topic's start tag is not closed")};
                HelpTopic topic = readStartTag(text, pos, tagEnd);
                const qsizetype bodyStart = tagEnd + 1;
                const qsizetype close = text.indexOf(TopicClose, bodyStart, Qt::CaseInsensitive);
                const QRegularExpressionMatch nested = nestedTopic.match(text, bodyStart);
                // A start tag after the body's close belongs to the next topic and is read there;
                // only one before the close is an error.
                if (nested.hasMatch() && (close < 0 || nested.capturedStart() < close))
                    throw FormatError{nested.capturedStart(),
                                      QStringLiteral("a topic starts before topic %1 is closed").arg(topic.contextId)};
                if (close < 0)
                    throw FormatError{pos, QStringLiteral("topic %1 is not closed").arg(topic.contextId)};
                // startOf keeps where each id began, so the duplicate message can name the first
                // one's line.
                if (startOf.contains(topic.contextId))
                    throw FormatError{pos, QStringLiteral("id %1 is already used on line %2")
                                               .arg(topic.contextId)
                                               .arg(lineAt(text, startOf.value(topic.contextId)))};
                startOf.insert(topic.contextId, pos);
                // Only the surrounding white space is trimmed; entities in the body stay as
                // written for the browser.
                topic.html = text.mid(bodyStart, close - bodyStart).trimmed();
                document.m_topics.insert(topic.contextId, topic);
                pos = close + TopicClose.size();
            } else {
                throw FormatError{pos, QStringLiteral("text outside a topic")};
            }
        }
    } catch (const FormatError &error) {
        document.m_status = Status::Malformed;
        document.m_error = QStringLiteral("line %1: %2").arg(lineAt(text, error.offset)).arg(error.what);
        // Topics read before the error are dropped, so a malformed file yields no topics at all.
        document.m_topics.clear();
        return document;
    }
    document.m_status = Status::Loaded;
    return document;
}

HelpDocument HelpDocument::load(const QString &path)
{
    const QFileInfo info(path);
    // An empty path or a directory counts as not found rather than unreadable.
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        HelpDocument missing;
        missing.m_status = Status::NotFound;
        return missing;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        HelpDocument unreadable;
        unreadable.m_status = Status::Unreadable;
        unreadable.m_error = file.errorString();
        return unreadable;
    }
    return parse(QString::fromUtf8(file.readAll()));
}

const HelpTopic *HelpDocument::topic(int contextId) const
{
    const auto it = m_topics.constFind(contextId);
    // The pointer refers into this document's map and is valid only while this document lives.
    return it == m_topics.constEnd() ? nullptr : &it.value();
}

} // namespace garvelo
