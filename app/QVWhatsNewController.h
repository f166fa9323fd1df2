// The What's New window: the release notes that ship inside the program, a small site of pages and
// images under ":/whatsnew", shown from its "index.html" and reloaded at each showing. A link to a
// web page ("http" or "https") opens in the user's browser; a link to another page of the notes
// opens in the window; any other link is refused and logged. Nothing is loaded from the network.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QUrl>

class QTextBrowser;

class QVWhatsNewController : public QObject
{
    Q_OBJECT
public:
    static QVWhatsNewController *sharedWhatsNewController();
    static inline const QUrl indexURL = QUrl(QStringLiteral("qrc:/whatsnew/index.html"));

    void showWhatsNew();
    // What a click on a link does: true when the window follows it.
    bool decidePolicyForLink(const QUrl &link);

    ZARNWindow *window() const { return notesWindow; }
    QTextBrowser *webView() const { return notes; }

private:
    QVWhatsNewController();
    ZARNWindow *notesWindow = nullptr;
    QTextBrowser *notes = nullptr;
};
