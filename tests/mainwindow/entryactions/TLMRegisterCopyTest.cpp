// Copy in the registers of a real window: the selected entries reach the clipboard as text,
// tab-separated values and the private payload named by this run; nothing selected leaves the
// clipboard as it was; the register tells entries it could paste from anything else.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "widgets/application/ZARNApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The quotes in the first description are there to test the quoting of copied values. The dates
// put 20001 above 20002, the row order the copied lines must follow.
constexpr const char *copyCheckingSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1.0);"
    "UPDATE general SET currency='USD', selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,description,"
    "folderCreator) VALUES (0,10001,0,20001,20260101,12.5,2,'Lunch \"big\"',2147483647),"
    "(0,10001,0,20002,20260102,-30,1,'Rent',2147483647);";

class TLMRegisterCopyTest : public TLMWindowSetUpFixture
{
protected:
    // The clipboard is shared by the whole process, so it gets a known text before each test. That
    // "kept" also shows whether a copy has written anything.
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        window = open(copyCheckingSQL);
        ASSERT_NE(window, nullptr);
        entries = window->entryOutlineViewController();
        view = static_cast<TLMAccountEntryOutlineView *>(entries->outlineView());
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    }
    // Looks among the register's rows only; null if the entry is not shown.
    const TLMAccountEntry *entry(int32_t number) const
    {
        for (const auto &each : entries->entries())
            if (each->idee().number == number)
                return each.get();
        return nullptr;
    }
    // Asks the clipboard anew on each call, because the data object is replaced whenever something
    // is copied. Do not hold the reference across a copy.
    static const QMimeData &clipboard() { return *QGuiApplication::clipboard()->mimeData(); }

    CountingWindowController *window = nullptr;
    TLMAccountEntryOutlineViewController *entries = nullptr;
    TLMAccountEntryOutlineView *view = nullptr;
};

TEST_F(TLMRegisterCopyTest, NothingSelectedLeavesTheClipboardAlone)
{
    // Cleared explicitly, so the test does not depend on what opening the window selects.
    entries->selectEntries({});
    ASSERT_TRUE(entries->selectedEntries().isEmpty());
    view->copy();
    // The formats are checked as well as the text, since an empty payload added beside "kept"
    // would also count as a change.
    EXPECT_EQ(clipboard().formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(clipboard().text(), QStringLiteral("kept"));
    EXPECT_FALSE(view->validatePasteboardData()) << "plain text holds no entries";
}

TEST_F(TLMRegisterCopyTest, CopyWritesTextValuesAndThePayloadOfThisRun)
{
    entries->selectEntries({entry(20002), entry(20001)});
    ASSERT_EQ(entries->selectedEntries().size(), 2);
    view->setFocus();
    // Sent as a keystroke instead of calling copy(), so the route from the key to the command is
    // covered too.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    const QStringList lines = clipboard().text().split(QLatin1Char('\n'));
    // Two entries make three parts, because each line ends in a newline and an empty part follows
    // the last.
    ASSERT_EQ(lines.size(), 3) << clipboard().text().toStdString();
    // Row order, whatever order the selection was made in.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("1/1/26\tChecking\t\t\"Lunch \"\"big\"\"\"\t")));
    // Rent stays bare, whereas the description with quotes is wrapped in quotes and has its own
    // doubled.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("1/2/26\tChecking\t\tRent\t")));
    EXPECT_EQ(clipboard().data(TLMPasteboardTypes::tabSeparatedValues()), clipboard().text().toUtf8());

    QString error;
    const auto payload = TLMEntryPasteboard::entryPayload(clipboard(), &error);
    ASSERT_TRUE(payload) << error.toStdString();
    // The document and process identifiers are what later tells a move from a paste, so they must
    // match the running ones exactly.
    EXPECT_EQ(payload->documentID, document->documentID());
    ASSERT_NE(ZARNApplication::sharedApplication(), nullptr);
    EXPECT_EQ(payload->sessionID, ZARNApplication::sharedApplication()->uniqueProcessIdentifier());
    EXPECT_EQ(payload->entries.size(), 2);
    EXPECT_TRUE(payload->account);

    EXPECT_TRUE(view->validatePasteboardData());
    QAction paste;
    // The view recognises the command by its object name, so a bare action with that name is
    // enough here.
    paste.setObjectName(QStringLiteral("paste"));
    EXPECT_TRUE(view->validateMenuItem(paste));
    // Replacing the payload with plain text must disable the same action: the answer follows the
    // clipboard's present contents.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(view->validateMenuItem(paste));
}

} // namespace
