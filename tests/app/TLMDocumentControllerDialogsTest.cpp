// New and Open through the program's own dialogs: a document chosen in the real Open dialog opens,
// a new document given the name of an existing one replaces it whole or not at all, never goes
// inside another document, and the launch remembers where the opened document is.

#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

// Everything in the folder, hidden items included.
QStringList itemsIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A user's steps, each played once the window it needs is up: every 50 ms the first step is tried
// until it answers that it was done. Each try is a timer of its own, so a step that opens a modal
// window of its own (the replace question over the dialog) does not stop the next one. A dialog
// still up after ten seconds is cancelled, so that a fault fails the test instead of hanging it.
class UserSteps : public QObject
{
public:
    explicit UserSteps(QList<std::function<bool()>> steps) : m_steps(std::move(steps)) { schedule(); }
    bool done() const { return m_steps.isEmpty(); }

private:
    void schedule()
    {
        QTimer::singleShot(50, this, [this] {
            schedule();
            if (++m_tries > 200) {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
                return;
            }
            if (m_steps.isEmpty())
                return;
            // Taken off first: a step that waits in a window of its own lets the next one run.
            const std::function<bool()> step = m_steps.takeFirst();
            if (!step())
                m_steps.prepend(step);
        });
    }
    QList<std::function<bool()>> m_steps;
    int m_tries = 0;
};

// Types the text into the name field of the program's file dialog, when one is up and has focus,
// and presses Return.
std::function<bool()> typeIntoDialog(const QString &text)
{
    return [text] {
        auto *dialog = qobject_cast<TLMPackageFileDialog *>(QApplication::activeModalWidget());
        auto *field = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!field || !dialog->isVisible())
            return false;
        // A user types only once the dialog is active and the field has focus; typed into a field
        // without focus, the dialog keeps every partial path it matched as a selection of its own.
        if (!dialog->isActiveWindow()) {
            dialog->activateWindow();
            return false;
        }
        field->setFocus();
        if (!field->hasFocus())
            return false;
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        return true;
    };
}

// Clicks the button of that object name in the question the dialog shows over itself.
std::function<bool()> answerQuestion(const QString &button)
{
    return [button] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QAbstractButton *clicked = question ? question->findChild<QAbstractButton *>(button) : nullptr;
        if (!clicked || !question->isVisible())
            return false;
        QTest::mouseClick(clicked, Qt::LeftButton);
        return true;
    };
}

const char *const marker = "CREATE TABLE oldDocumentMarker(x)";

bool holdsMarker(const QString &package)
{
    return textOnFile(QDir(package).filePath("Accounts.db"),
                      "SELECT count(*) FROM sqlite_master WHERE name='oldDocumentMarker'") == "1";
}

} // namespace

// Each test starts and ends with no collected errors.
class TLMDocumentControllerDialogs : public TestErrorScopes
{
};

TEST_F(TLMDocumentControllerDialogs, RealOpenDialogOpensATypedDocumentAndNewReplacesOne)
{
    QTemporaryDir folder;
    const QString household = makePackage(folder, "Household", marker);
    TLMDocumentController controller;

    // File > Open..., the document's whole path typed, Return.
    {
        UserSteps opening({typeIntoDialog(household)});
        controller.openDocument();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.documents().isEmpty(); }, 5000));
    EXPECT_EQ(controller.frontDocument()->fileURL(), QUrl::fromLocalFile(household));
    EXPECT_EQ(TLMPreferences::sharedPreferences()->accountsFileLocation(), household)
        << "the launch looks for the document where it was opened";
    EXPECT_EQ(itemsIn(household), QStringList{"Accounts.db"}) << "nothing made inside the document";

    // File > New, the same path typed without the extension, "Replace" in the question.
    {
        UserSteps creating({typeIntoDialog(folder.filePath("Household")), answerQuestion("replaceButton")});
        controller.newDocument();
        EXPECT_TRUE(creating.done());
    }
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.frontDocument()->fileURL(), QUrl::fromLocalFile(household));
    EXPECT_FALSE(holdsMarker(household)) << "a whole new document took its place";
    EXPECT_EQ(textOnFile(QDir(household).filePath("Accounts.db"), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(itemsIn(folder.path()), QStringList{"Household.tlaccounts"});
    EXPECT_EQ(itemsIn(household), QStringList{"Accounts.db"});
    controller.closeDocument(controller.frontDocument());
    TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
}

TEST_F(TLMDocumentControllerDialogs, NewDocumentReplacesWholeOrNotAtAll)
{
    QTemporaryDir folder;
    const QString old = makePackage(folder, "Old", marker);
    TLMDocumentController controller;
    TestPrompter prompter;
    QString answer;
    controller.setFilePanelChooser([&](const TLMFilePanelRequest &) { return answer; });

    // A swap that fails leaves the old document byte for byte, and nothing beside it.
    const QMap<QString, QByteArray> before = packageBytes(old);
    {
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            return step == QVFileManagerPrivate::FileStep::Rename && path == old ? EIO : 0;
        });
        answer = old;
        controller.newDocument();
    }
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_EQ(packageBytes(old), before);
    EXPECT_EQ(itemsIn(folder.path()), QStringList{"Old.tlaccounts"});
    EXPECT_TRUE(errors().containsErrorNamed("unableToCreateDocument")) << "the failure is said";

    // A place inside a document is refused before anything is made.
    answer = QDir(old).filePath("Inner.tlaccounts");
    controller.newDocument();
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_EQ(packageBytes(old), before);
    EXPECT_TRUE(errors().containsErrorNamed("unableToCreateDocument"));

    // The replacement itself: a new document where the old one was, the old one gone whole.
    answer = old;
    controller.newDocument();
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.frontDocument()->fileURL(), QUrl::fromLocalFile(old));
    EXPECT_FALSE(holdsMarker(old));
    EXPECT_EQ(textOnFile(QDir(old).filePath("Accounts.db"), "SELECT count(*) FROM general"), "1");
    EXPECT_EQ(itemsIn(folder.path()), QStringList{"Old.tlaccounts"});
    controller.closeDocument(controller.frontDocument());
}

TEST_F(TLMDocumentControllerDialogs, OpenKeepsTheOpenDocumentUntilAnotherIsChosen)
{
    QTemporaryDir folder;
    const QString household = makePackage(folder, "Household", marker);
    const QString business = makePackage(folder, "Business", marker);
    TLMDocumentController controller;
    ASSERT_NE(controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(household), false), nullptr);
    TLMAccountsDocument *open = controller.frontDocument();
    QString answer;
    bool panelShown = false;
    controller.setFilePanelChooser([&](const TLMFilePanelRequest &) {
        // The dialog comes up over the document, which is still there to go back to.
        panelShown = controller.documents().contains(open);
        return answer;
    });

    // Cancelled: the document stays open.
    controller.openDocument();
    EXPECT_TRUE(panelShown) << "the document was closed before the dialog showed";
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.frontDocument(), open);

    // Chosen: the other document takes its place.
    answer = business;
    controller.openDocument();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.frontDocument() &&
                   controller.frontDocument()->fileURL() == QUrl::fromLocalFile(business);
        },
        5000));
    EXPECT_EQ(controller.documents().size(), 1);
    controller.closeDocument(controller.frontDocument());
    TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
}
