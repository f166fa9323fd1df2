// The About window filled by the About command, and the What's New window's links: web pages go to
// the browser, the notes' own pages open in the window, anything else does nothing.

#include "app/QVAboutWindow.h"
#include "app/QVWhatsNewController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "widgets/errors/QVErrorReport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// While one of these objects exists, it is the shared opener, so links go into a list and no
// browser starts. Returning true tells the caller that the address opened. The destructor sets the
// shared opener to null and doesn't put an earlier one back, so two of them must not overlap.
class AboutRecordingOpener : public QVURLOpener
{
public:
    AboutRecordingOpener() { QVURLOpener::setShared(this); }
    ~AboutRecordingOpener() override { QVURLOpener::setShared(nullptr); }
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace

TEST(QVAboutWindow, AboutShowsTheVersionTheTagLineAndVisitsTheSite)
{
    ZARNController controller;
    QAction *about = ZARNMainMenu::itemWithTag(controller.mainMenu().tallomirMenu(), ZARNMainMenu::aboutTag);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->text(), "About Tallomir");
    EXPECT_EQ(about->menuRole(), QAction::AboutRole);
    EXPECT_EQ(controller.mainMenu().tallomirMenu()->actions().first(), about);
    about->trigger();
    QVAboutWindow *window = QVAboutWindow::sharedAboutWindow();
    EXPECT_EQ(window->objectName(), "aboutWindow");
    EXPECT_TRUE(window->isVisible());
    const auto field = [&](const char *name) { return window->findChild<QLabel *>(name); };
    // findChild gives null for a name it can't find. The labels are asserted here because the
    // lines below read their text without a check.
    for (const char *name :
         {"iconView", "nameField", "tagLineField", "dataField", "versionField", "copyrightField"})
        ASSERT_TRUE(field(name)) << name;
    // The macros are joined to the literals around them at compile time, so both must be string
    // literals.
    EXPECT_EQ(field("versionField")->text(), "Version " TALLOMIR_VERSION " (" TALLOMIR_BUNDLE_VERSION ")");
    EXPECT_EQ(field("nameField")->text(), "Tallomir");
    EXPECT_EQ(field("tagLineField")->text(), "Your simply powerful\npersonal finance manager.");
    EXPECT_FALSE(field("copyrightField")->text().isEmpty());
    EXPECT_TRUE(window->windowTitle().isEmpty());

    AboutRecordingOpener opener;
    QPushButton *visit = window->findChild<QPushButton *>("visitButton");
    ASSERT_TRUE(visit);
    visit->click();
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first().scheme(), "https");
    // The window is shared and still filled from the first showing. A fill that added to the old
    // text would show up here.
    about->trigger();
    EXPECT_EQ(field("versionField")->text(), "Version " TALLOMIR_VERSION " (" TALLOMIR_BUNDLE_VERSION ")")
        << "a second showing keeps the line";
    window->close();
}

TEST(QVWhatsNewController, WebLinksGoToTheBrowserAndTheNotesOwnPagesStay)
{
    QVWhatsNewController *whatsNew = QVWhatsNewController::sharedWhatsNewController();
    whatsNew->showWhatsNew();
    EXPECT_EQ(whatsNew->window()->objectName(), "whatsNewWindow");
    EXPECT_EQ(whatsNew->window()->windowTitle(), "What's New in Tallomir");
    QTextBrowser *notes = whatsNew->window()->findChild<QTextBrowser *>("whatsNew_WebView");
    ASSERT_EQ(notes, whatsNew->webView());
    ASSERT_TRUE(notes->toPlainText().contains("What's New in Tallomir 2")) << "the notes ship inside";
    const QUrl index = QVWhatsNewController::indexURL;
    // Relative links count from the notes' own folder: details.html becomes
    // qrc:/whatsnew/details.html and stays inside, while ../layouts/About.ui leaves the folder and
    // is refused. The row that changes the page must stay last, because the check after the loop
    // reads the page it leaves open.
    const struct
    {
        const char *name;
        QString link;
        bool opensInBrowser;
        QString shownAfter;
    } cases[] = {
        {"a web page", "https://www.example.com/a", true, index.toString()},
        {"a plain web page", "http://www.example.com/b", true, index.toString()},
        {"a file", "file:///etc/passwd", false, index.toString()},
        {"a look-alike scheme", "xhttp://www.example.com/", false, index.toString()},
        {"a page outside the notes", "../layouts/About.ui", false, index.toString()},
        {"another page of the notes", "details.html", false, "qrc:/whatsnew/details.html"},
    };
    for (const auto &c : cases) {
        // Goes back to the first page, so that shownAfter depends on this row's link alone.
        whatsNew->showWhatsNew();
        AboutRecordingOpener opener;
        // Sends the signal a click would send, with the link exactly as written, so resolving a
        // relative one is left to the receiver.
        Q_EMIT notes->anchorClicked(QUrl(c.link));
        // Comparing whole lists also catches a link that is opened twice.
        EXPECT_EQ(opener.opened, c.opensInBrowser ? QList<QUrl>{QUrl(c.link)} : QList<QUrl>()) << c.name;
        EXPECT_EQ(notes->source().toString(), c.shownAfter) << c.name;
    }
    EXPECT_TRUE(notes->toPlainText().contains("Tallomir 2 in Detail"));
    whatsNew->showWhatsNew();
    EXPECT_EQ(notes->source(), index) << "each showing starts from the first page";
    whatsNew->window()->close();
}
