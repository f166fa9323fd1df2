/*
 * Checks the window that shows an error report and offers to mail it to support. Each test builds
 * the window from a list of texts and a function that opens a URL, so no mail program is started.
 * A click on the send button passes the link to that function, and its result decides whether the
 * window closes or stays with a message. A link that isn't a mailto address leaves the button
 * disabled.
 */
#include "app/errorreporter/QVErrorReporterWindow.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The literal is split inside an escape; joined, it reads Error%20Report.
const QString kLink = QStringLiteral("mailto:support@quorvex.example?subject=Tallomir%201.0%20(1)%20Error%"
                                     "20Report&body=The%20temporary%20folder");

// The order is fixed: message, detail, icon path, link.
QStringList reportWithLink(const QString &link)
{
    return {QStringLiteral("<b>Tallomir</b> can't be opened because its temporary folder can't be created."),
            QStringLiteral("Error:  Not a directory"), QStringLiteral("/no/such/icon.png"), link};
}

TEST(ErrorReporter, ShowsTheReportAndOpensTheMailToSupport)
{
    QList<QUrl> opened;
    QVErrorReporterWindow window(reportWithLink(kLink), [&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    window.show();
    // Shown as plain text: the report comes from outside.
    EXPECT_EQ(window.message(), reportWithLink(kLink)[0]);
    EXPECT_EQ(window.detail(), QStringLiteral("Error:  Not a directory"));
    ASSERT_TRUE(window.sendButton()->isEnabled());
    window.sendButton()->click();
    ASSERT_EQ(opened.size(), 1);
    // FullyEncoded keeps escapes such as %20, so the text can be compared with the link as it was
    // given.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), kLink);
    EXPECT_FALSE(window.isVisible());
}

TEST(ErrorReporter, AMailProgramThatCannotOpenIsReported)
{
    QVErrorReporterWindow window(reportWithLink(kLink), [](const QUrl &) { return false; });
    window.show();
    window.sendButton()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.detail().contains(QStringLiteral("No mail program could be opened")));
}

TEST(ErrorReporter, OnlyAMailLinkIsOffered)
{
    for (const QString &link :
         {QStringLiteral("https://example.com/report"), QStringLiteral("file:///etc/passwd"),
          QStringLiteral("mailto support"), QString()}) {
        // The function given to the window sets this flag and returns it, so one call is enough to
        // fail the check below.
        bool opened = false;
        QVErrorReporterWindow window(reportWithLink(link), [&](const QUrl &) { return opened = true; });
        EXPECT_FALSE(window.sendButton()->isEnabled()) << qPrintable(link);
        window.sendButton()->click();
        EXPECT_FALSE(opened) << qPrintable(link);
    }
    // Missing arguments leave the texts empty.
    QVErrorReporterWindow bare({}, [](const QUrl &) { return true; });
    EXPECT_TRUE(bare.message().isEmpty());
    EXPECT_FALSE(bare.sendButton()->isEnabled());
}

} // namespace
