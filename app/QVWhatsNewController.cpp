/*
 * Shows the program's built-in release notes in one reusable window, with a text view confined to
 * a folder in the Qt resources. Each page or image the view asks for is checked by loadResource(),
 * and each clicked link goes to decidePolicyForLink(); both rest on insideNotesFolder(). The view
 * follows no link by itself: only when the policy answers true does the click handler change the
 * page.
 */
#include "app/QVWhatsNewController.h"

#include "foundation/diagnostics/QVLog.h"
#include "widgets/errors/QVErrorReport.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Loads the notes' own pages and images alone: nothing outside the folder, nothing from the network.
class ReleaseNotesBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QUrl resolved = source().resolved(name);
        if (!insideNotesFolder(resolved)) {
            QVLog(QStringLiteral("%s:  %@"), "QVWhatsNewController::loadResource", resolved.toString());
            // Empty data rather than none: with none the document would read a local file itself.
            return QVariant(QByteArray());
        }
        // The base class gets the resolved address, the very one that was checked.
        return QTextBrowser::loadResource(type, resolved);
    }

    static bool insideNotesFolder(const QUrl &url)
    {
        if (url.scheme() != QLatin1String("qrc"))
            return false;
        // Cleaned before the test so that ".." cannot lead out: "/whatsnew/../other.html" becomes
        // "/other.html" and fails. The slash that ends the prefix also keeps out a sibling such as
        // "/whatsnewer/a.html".
        const QString path = QDir::cleanPath(url.path());
        return path.startsWith(QLatin1String("/whatsnew/"));
    }
};

} // namespace

QVWhatsNewController *QVWhatsNewController::sharedWhatsNewController()
{
    static QVWhatsNewController *controller = new QVWhatsNewController;
    return controller;
}

QVWhatsNewController::QVWhatsNewController()
{
    notesWindow = new ZARNWindow(nullptr, Qt::Window);
    notesWindow->setObjectName(QStringLiteral("whatsNewWindow"));
    notesWindow->resize(640, 520);
    auto *layout = new QVBoxLayout(notesWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    notes = new ReleaseNotesBrowser(notesWindow);
    notes->setObjectName(QStringLiteral("whatsNew_WebView"));
    notes->setAccessibleName(tr("Release Notes"));
    notes->setOpenLinks(false);
    layout->addWidget(notes);
    // Closed as a document window is, with the Close key.
    connect(new QShortcut(QKeySequence::Close, notesWindow), &QShortcut::activated, notesWindow,
            &QWidget::close);
    connect(notes, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (decidePolicyForLink(link))
            notes->setSource(notes->source().resolved(link));
    });
}

void QVWhatsNewController::showWhatsNew()
{
    notesWindow->setWindowTitle(tr("What's New in %1").arg(QStringLiteral("Tallomir")));
    notesWindow->setAccessibleName(notesWindow->windowTitle());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Starts from the present geometry, so a size the user has given the window is kept and
        // only its place is reset.
        QRect frame = notesWindow->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        notesWindow->move(frame.topLeft());
    }
    notes->setSource(QUrl());
    notes->setSource(indexURL);
    // An empty document here means the index gave no content; that is logged and the window still
    // opens, blank.
    if (notes->document()->isEmpty())
        QVLog(QStringLiteral("%s:  %@"), "QVWhatsNewController::showWhatsNew",
              QStringLiteral("the release notes are missing"));
    notesWindow->show();
    notesWindow->raise();
    notesWindow->activateWindow();
}

bool QVWhatsNewController::decidePolicyForLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QVURLOpener::shared().openURL(link);
        return false;
    }
    const QUrl resolved = notes->source().resolved(link);
    // A link passes only without a scheme and with a target inside the folder. From a page
    // directly in that folder, "../other.html" resolves outside and is refused; a link that spells
    // out qrc is refused wherever it leads.
    if (link.scheme().isEmpty() && ReleaseNotesBrowser::insideNotesFolder(resolved))
        return true;
    QVLog(QStringLiteral("%s:  %@"), "QVWhatsNewController::decidePolicyForLink", link.toString());
    return false;
}
