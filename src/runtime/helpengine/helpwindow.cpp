#include "helpwindow.h"

#include "helpmessage.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace garvelo {

HelpWindow::HelpWindow(QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    resize(480, 400);
}

void HelpWindow::showTopic(const QString &helpFile, const HelpTopic &topic)
{
    m_helpFile = helpFile;
    m_contextId = topic.contextId;
    setWindowTitle(topic.title.isEmpty() ? QStringLiteral("Help") : topic.title);
    m_browser->setHtml(topic.html);
}

void HelpWindow::followLink(const QUrl &url)
{
    if (url.scheme() != QLatin1String("topic"))
        return;
    bool ok = false;
    const int contextId = url.path().toInt(&ok);
    if (!ok) {
        showHelpMessage(this, QStringLiteral("The link \"%1\" names no topic.").arg(url.toString()));
        return;
    }
    if (const auto topic = findHelpTopic(this, m_helpFile, contextId))
        showTopic(m_helpFile, *topic);
}

} // namespace garvelo
