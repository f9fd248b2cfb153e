/*
 * Checks HelpDocument, which turns help text made of <topic id="…" title="…">…</topic> blocks into
 * topics looked up by context id. load() reads a path and parse() takes the text itself, and both
 * report isLoaded(), a Status and an errorString(). Well-formed layouts must give exactly the
 * listed ids. Malformed text must give Malformed, an exact "line N: reason" message and no ids.
 * File problems split into NotFound and Unreadable.
 */
#include "runtime/helpengine/helpdocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace garvelo;

// Each *_data slot builds rows that QtTest feeds, one run per row, to the slot of the same name.
class TestHelpDocument : public QObject
{
    Q_OBJECT

private slots:
    void readsTheFixture();
    void acceptedLayouts_data();
    void acceptedLayouts();
    void malformedFilesSayWhereAndWhy_data();
    void malformedFilesSayWhereAndWhy();
    void missingFiles_data();
    void missingFiles();
    void unreadableFile();
};

void TestHelpDocument::readsTheFixture()
{
    const HelpDocument document = HelpDocument::load(QStringLiteral(GV_HELP_FIXTURE));
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    // contextIds() is compared as a whole list, order included, so a missing, extra or reordered
    // id fails.
    QCOMPARE(document.contextIds(), (QList<int>{8, 10, 20}));

    const HelpTopic *contents = document.topic(10);
    QVERIFY(contents);
    QCOMPARE(contents->contextId, 10);
    QCOMPARE(contents->title, QStringLiteral("Contents"));
    QVERIFY(contents->html.startsWith(QStringLiteral("<h1>Contents</h1>")));
    // Only the two ends of the body are checked, so the text between them can change without
    // breaking this test.
    QVERIFY(contents->html.endsWith(QStringLiteral("a lost topic</a>.</p>")));

    // The title comes back as plain text with a bare ampersand.
    QCOMPARE(document.topic(8)->title, QStringLiteral("Report & print"));
    // Topic 20 has no title attribute and gives an empty QString, not a default title.
    QCOMPARE(document.topic(20)->title, QString());
    // The html keeps entities as written: &lt;tag&gt; stays escaped here and is only turned into
    // <tag> when a browser shows it.
    QCOMPARE(document.topic(20)->html,
             QStringLiteral("<p>First line.</p>\n<p>Second line with a &lt;tag&gt; written out.</p>"));
    // Ids the file lacks, 0 among them, give nullptr rather than a placeholder topic.
    QVERIFY(!document.topic(99));
    QVERIFY(!document.topic(0));
}

void TestHelpDocument::acceptedLayouts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    // An empty file and a comment-only file both load as documents with no topics, not as errors.
    QTest::newRow("empty file") << "" << QList<int>{};
    QTest::newRow("only a comment") << "<!-- nothing yet -->\n" << QList<int>{};
    // A leading U+FEFF byte-order mark is skipped before the first tag.
    QTest::newRow("byte-order mark first") << QStringLiteral("\ufeff<topic id=\"1\">a</topic>") << QList<int>{1};
    QTest::newRow("Windows line ends") << "<topic id=\"1\">\r\na\r\n</topic>\r\n<topic id=\"2\">b</topic>\r\n"
                                       << QList<int>{1, 2};
    // Spaces around '=' and inside the quotes are allowed, so " 7 " reads as 7, and title may come
    // before id.
    QTest::newRow("attributes spaced, title first") << "<topic  title = \"T\"   id = \" 7 \" >x</topic>"
                                                   << QList<int>{7};
    // The full int range is accepted: 2147483647 loads, while the malformed rows show that
    // 2147483648 is refused.
    QTest::newRow("negative and large numbers") << "<topic id=\"-1\">a</topic><topic id=\"2147483647\">b</topic>"
                                                << QList<int>{-1, 2147483647};
    QTest::newRow("empty topic") << "<topic id=\"3\"></topic>" << QList<int>{3};
    // Inside a topic a comment is kept as body text, so the "<b>" in it is not read as a tag.
    QTest::newRow("comment inside a topic stays in its text") << "<topic id=\"4\"><!-- <b> --></topic>"
                                                              << QList<int>{4};
}

void TestHelpDocument::acceptedLayouts()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    // parse() takes the text directly, so no row needs a file on disk.
    const HelpDocument document = HelpDocument::parse(text);
    QVERIFY2(document.isLoaded(), qPrintable(document.errorString()));
    QCOMPARE(document.contextIds(), ids);
}

void TestHelpDocument::malformedFilesSayWhereAndWhy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("no id") << "<topic title=\"x\">a</topic>" << "line 1: the topic has no id";
    QTest::newRow("id not a number") << "\n<topic id=\"ten\">a</topic>" << "line 2: the id \"ten\" is not a whole number";
    QTest::newRow("id too large") << "<topic id=\"2147483648\">a</topic>"
                                  << "line 1: the id \"2147483648\" is not a whole number";
    QTest::newRow("id used twice") << "<topic id=\"3\">a</topic>\n\n<topic id=\"3\">b</topic>"
                                   << "line 3: id 3 is already used on line 1";
    // An unclosed topic is reported on the line where it starts, not at the end of the text.
    QTest::newRow("topic not closed") << "<topic id=\"4\">\n<p>a</p>" << "line 1: topic 4 is not closed";
    // A nested or following start tag is reported on its own line and names the topic still open.
    QTest::newRow("topic inside a topic") << "<topic id=\"4\">\n<topic id=\"5\">b</topic></topic>"
                                          << "line 2: a topic starts before topic 4 is closed";
    QTest::newRow("next topic before the close") << "<topic id=\"4\">a\n\n<topic id=\"5\">b</topic>"
                                                 << "line 3: a topic starts before topic 4 is closed";
    QTest::newRow("text between topics") << "<topic id=\"1\">a</topic>\nstray words" << "line 2: text outside a topic";
    // A misspelt tag is not taken as a tag at all, so it counts as stray text.
    QTest::newRow("misspelt tag") << "<topc id=\"1\">a</topc>" << "line 1: text outside a topic";
    QTest::newRow("unknown attribute") << "<topic id=\"1\" tilte=\"x\">a</topic>"
                                       << "line 1: unknown attribute \"tilte\"";
    // For a value without quotes, the whole token "id=1" is quoted back.
    QTest::newRow("value without quotes") << "<topic id=1>a</topic>" << "line 1: cannot read \"id=1\" in the topic's start tag";
    QTest::newRow("comment not closed") << "<topic id=\"1\">a</topic>\n<!-- b" << "line 2: a comment is not closed";
    QTest::newRow("start tag not closed") << "<topic id=\"1\"" << "line 1: the topic's start tag is not closed";
}

void TestHelpDocument::malformedFilesSayWhereAndWhy()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const HelpDocument document = HelpDocument::parse(text);
    // A failed parse keeps no partial topics: contextIds() is empty even when earlier topics were
    // read, as in the "id used twice" row.
    QCOMPARE(document.status(), HelpDocument::Status::Malformed);
    QCOMPARE(document.errorString(), error);
    QVERIFY(document.contextIds().isEmpty());
}

void TestHelpDocument::missingFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/help/HELP.HLP");
    // A folder and an empty path both count as NotFound, not Unreadable.
    QTest::newRow("a folder") << QDir::tempPath();
    QTest::newRow("no name") << QString();
}

void TestHelpDocument::missingFiles()
{
    QFETCH(QString, path);
    const HelpDocument document = HelpDocument::load(path);
    QCOMPARE(document.status(), HelpDocument::Status::NotFound);
    // topic() on a document that did not load gives nullptr.
    QVERIFY(!document.topic(10));
}

void TestHelpDocument::unreadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.hlp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<topic id=\"1\">a</topic>");
    file.close();
    // Clearing every permission bit stops an ordinary user from reading the file. A user who can
    // still open it makes Unreadable impossible to produce, so the test is skipped.
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    if (file.open(QIODevice::ReadOnly))
        QSKIP("this user can read any file");

    const HelpDocument document = HelpDocument::load(path);
    QCOMPARE(document.status(), HelpDocument::Status::Unreadable);
    // Only checks that a reason is given; its wording is not fixed here.
    QVERIFY(!document.errorString().isEmpty());
}

// QTEST_GUILESS_MAIN: the document needs no widgets.
QTEST_GUILESS_MAIN(TestHelpDocument)
#include "tst_helpdocument.moc"
