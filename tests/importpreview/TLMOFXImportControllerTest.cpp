// The OFX import: the options window with the file's statements and the account's choices, the
// five target pop-ups kept on different targets, what OK and Cancel leave in the account's row,
// and the command's refusals: error statuses listed one by one, a file cut short named by its last
// line, a file without statements said in an alert; none of them writes to the document.

#include "ImportWindowFixture.h"

#include "TestSourcePaths.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "importpreview/TLMOFXImportController.h"
#include "interchange/ofx/TLMOFXImport.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Puts its own `ofx` controller, alert runner and error handler in place of the real ones, so a
// test can run the whole command and then read what was said. Some tests set the controller up
// directly with a file; others go through `commands->OFXImport` and queue an entry in `ofxSteps`
// to act on the window. The account starts with five different target codes, so a mix-up between
// two pop-ups shows.
class OFXImportOptions : public ImportWindowFixture
{
protected:
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        TLMImportCommands::setOFXImportController(&ofx);
        TLMImportCommands::setAlertRunner([this](QVAlert &alert) { alerts << alert.statement(); });
        // Records each error's name in `shown` and its text in `details`, at the same position in
        // both. The controller is emptied only after the loop, which still reads from its errors.
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &error : controller.actualErrors()) {
                shown << error->name();
                details << error->details();
            }
            controller.removeAllErrors();
        });
        ofx.setDocument(&document);
        ofx.setAccount(&checking());
        // The codes are Name 2, Payee 1, Memo 4, Type 3 and Reference 5, and expected lists in the
        // tests start from these. They must be set before the window is initialised, which is when
        // it reads them.
        checking().setOFXImport_SwapOptions_Name(2);
        checking().setOFXImport_SwapOptions_Payee(1);
        checking().setOFXImport_SwapOptions_Memo(4);
        checking().setOFXImport_SwapOptions_TransactionType(3);
        checking().setOFXImport_SwapOptions_ReferenceNumber(5);
        checking().setOFXImport_FindDuplicates(true);
        ofxPath = folder.filePath(QStringLiteral("checking.ofx"));
        // Tests work on a copy in the test's own folder, which also gives the file the name that
        // the window is expected to report.
        QFile::copy(QStringLiteral(TALLOMIR_FIXTURES_DIR "/import/ofxparse-checking.ofx"), ofxPath);
        ofx.setWindowShownHook([this] {
            shownOptions++;
            // Once false it stays false: a single window shown while the document has something to
            // save is enough.
            savedWhileShown = savedWhileShown && !document.canSaveOrSync();
            if (!ofxSteps.isEmpty())
                ofxSteps.takeFirst()(ofx);
        });
    }
    // The static command hooks point into this fixture, so they are cleared before it goes away;
    // the base is taken down last, the reverse of `SetUp`.
    void TearDown() override
    {
        TLMImportCommands::setOFXImportController(nullptr);
        TLMImportCommands::setAlertRunner(nullptr);
        ImportWindowFixture::TearDown();
    }
    static int tag(QComboBox *box) { return box->currentData().toInt(); }
    // Selects by code, not by row. This alone doesn't settle the other pop-ups, so tests call the
    // controller's swap method right after it.
    static void choose(QComboBox *box, int code) { box->setCurrentIndex(box->findData(code)); }
    // The order is Name, Payee, Memo, Type, Reference, and every list of codes in these tests is
    // written in it.
    QList<int> codes() const
    {
        QList<int> found;
        for (QComboBox *box : {ofx.importOptions_Name_Button(), ofx.importOptions_Payee_Button(),
                               ofx.importOptions_Memo_Button(), ofx.importOptions_TransactionType_Button(),
                               ofx.importOptions_ReferenceNumber_Button()})
            found << tag(box);
        return found;
    }
    // SQLite counts the rows inserted, updated or deleted since the connection was opened. Two
    // equal readings therefore mean that nothing was written through it in between, not even
    // something later undone by hand.
    qint64 changes() { return text("SELECT total_changes()").toLongLong(); }

    TLMOFXImportController ofx;
    QString ofxPath;
    QList<std::function<void(TLMOFXImportController &)>> ofxSteps;
    QStringList details;
    QStringList alerts;
};

// Initialises the window without showing it, so widgets are read as the account's row set them.
// With duplicates off, the finer options are disabled, and ticking the box must enable them at
// once.
TEST_F(OFXImportOptions, TheWindowListsTheStatementsAndTheAccountsChoices)
{
    checking().setOFXImport_FindDuplicates(false);
    ASSERT_TRUE(ofx.ImportOptions_InitWithFile(ofxPath, 4));
    ASSERT_EQ(ofx.importOptions_Account_Button()->count(), 1);
    EXPECT_EQ(ofx.importOptions_Account_Button()->itemText(0), QStringLiteral("1452687~7"));
    EXPECT_EQ(codes(), (QList<int>{2, 1, 4, 3, 5}));
    EXPECT_FALSE(ofx.importOptions_FindDuplicatesOnlyDateAndAmount_Button()->isEnabled());
    ofx.importOptions_FindDuplicates_Button()->setChecked(true);
    EXPECT_TRUE(ofx.importOptions_FindDuplicatesOnlyImportedEntries_Button()->isEnabled());
    EXPECT_EQ(ofx.reader()->sourceName(), QStringLiteral("checking.ofx"));
}

// A pop-up that loses its code takes the lowest one that no other uses. From 2, 1, 4, 3, 5, giving
// the memo 2 leaves 0 and 4 free, so the name gets 0. Only -100, for ignored, may appear more than
// once.
TEST_F(OFXImportOptions, TargetPopUpsTakeTheFirstFreeCode)
{
    const struct
    {
        const char *name;
        QList<std::pair<int, int>> choices; // pop-up index, code
        QList<int> expected;
    } rows[] = {
        {"DescriptionForTheMemoMovesTheName", {{2, 2}}, {0, 1, 2, 3, 5}},
        {"TwoIgnoredStayIgnored", {{0, -100}, {1, -100}}, {-100, -100, 4, 3, 5}},
        {"IgnoredThenTakenAgain", {{0, -100}, {1, 4}}, {-100, 4, 0, 3, 5}},
        {"NumberForTheTypeMovesTheReference", {{3, 5}}, {2, 1, 4, 5, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Loads the account's codes again, so no row starts from what the last one chose.
        ASSERT_TRUE(ofx.ImportOptions_InitWithFile(ofxPath, 4));
        const QList<QComboBox *> boxes{ofx.importOptions_Name_Button(), ofx.importOptions_Payee_Button(),
                                       ofx.importOptions_Memo_Button(),
                                       ofx.importOptions_TransactionType_Button(),
                                       ofx.importOptions_ReferenceNumber_Button()};
        // The swap runs after each choice, because the second has to meet the codes as the first
        // left them: in the third row the name has already given up 2 when the payee takes 4.
        for (const auto &[index, code] : row.choices) {
            choose(boxes.at(index), code);
            ofx.importOptions_SwapOptions_Button(boxes.at(index));
        }
        EXPECT_EQ(codes(), row.expected);
    }
}

// The same change to the memo is made twice, cancelled first and then confirmed. After Cancel the
// account must still hold 4 and 2; after OK the new codes are in the reader and in the database
// row.
TEST_F(OFXImportOptions, CancelLeavesTheAccountsCodesAndOKStoresThemInItsRow)
{
    ofxSteps = {[](TLMOFXImportController &options) {
        choose(options.importOptions_Memo_Button(), 2);
        options.importOptions_SwapOptions_Button(options.importOptions_Memo_Button());
        options.importOptions_Cancel_Button()->click();
    }};
    commands->OFXImport(ofxPath);
    EXPECT_EQ(shownOptions, 1);
    EXPECT_EQ(checking().OFXImport_SwapOptions_Memo(), 4);
    EXPECT_EQ(checking().OFXImport_SwapOptions_Name(), 2);
    EXPECT_EQ(entriesInDatabase(), 0);

    TLMImport *given = nullptr;
    // Takes the place of the preview and returns 0, so the test ends after the options. The reader
    // is only noted as given; its values are checked inside the step, while it is known to exist.
    ofx.setPreviewRunner([&](TLMImport &reader, TLMAccountsDocument &, TLMAccount &) {
        given = &reader;
        return 0;
    });
    ofxSteps = {[](TLMOFXImportController &options) {
        choose(options.importOptions_Memo_Button(), 2);
        options.importOptions_SwapOptions_Button(options.importOptions_Memo_Button());
        options.importOptions_ZeroAmounts_Deposits_Radio()->setChecked(true);
        options.importOptions_FindDuplicatesOnlyDateAndAmount_Button()->setChecked(true);
        // Fetched before the click, since OK carries the import on to its end.
        auto *reader = options.reader();
        options.importOptions_OK_Button()->click();
        EXPECT_EQ(reader->swapOptions_Memo(), 2);
        EXPECT_EQ(reader->swapOptions_Name(), 0);
        EXPECT_EQ(reader->importAccount(), 0);
        EXPECT_EQ(reader->findDuplicatesStyle(), 1);
    }};
    commands->OFXImport(ofxPath);
    EXPECT_NE(given, nullptr);
    // Joined into one string, so that one comparison covers nine columns; a NULL in any of them
    // would make the whole NULL. "01235" is Name to Reference, the name having dropped to 0 when
    // the memo took 2. "1110" is zero amounts as deposits, duplicates on, style 1, compare-to 0.
    EXPECT_EQ(
        text("SELECT OFXImport_SwapOptions_Name || OFXImport_SwapOptions_Payee || OFXImport_SwapOptions_Memo"
             " || OFXImport_SwapOptions_TransactionType || OFXImport_SwapOptions_ReferenceNumber || '|' ||"
             " OFXImportZeroAmountsAsDeposits || OFXImport_FindDuplicates || OFXImport_FindDuplicatesStyle"
             " || OFXImport_FindDuplicatesCompareTo FROM accounts"),
        QStringLiteral("01235|1110"));
    EXPECT_TRUE(document.canSaveOrSync());
}

// Goes through both windows for real. The preview's OK only brings up the confirmation sheet, and
// it is the sheet's own OK that stores the three entries.
TEST_F(OFXImportOptions, TheWholeImportStoresTheFilesEntries)
{
    ofxSteps = {[](TLMOFXImportController &options) { options.importOptions_OK_Button()->click(); }};
    // Starts at -1, so a preview that never appeared can't be taken for an empty one.
    int rows = -1;
    onPreview({[&](TLMImportPreviewController &preview) {
        rows = preview.importEntries_OutlineView()->model()->rowCount();
        preview.import_OK_Button()->click();
        ASSERT_TRUE(preview.importConfirmSheet()->isVisible());
        preview.importConfirmSheet_OK_Button()->click();
    }});
    commands->OFXImport(ofxPath);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(entriesInDatabase(), 3);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(savedWhileShown);
    EXPECT_TRUE(document.canSaveOrSync());
}

// Three files end in an error and one in an alert, all before the options window appears. The
// database's change count is compared around each.
TEST_F(OFXImportOptions, RefusedFilesAreSaidAndWriteNothing)
{
    QByteArray checkingBytes;
    {
        QFile file(ofxPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        checkingBytes = file.readAll();
    }
    // Cut after its second transaction: the last line it keeps is the one after "</STMTTRN>".
    const qsizetype second = checkingBytes.indexOf("<STMTTRN>", checkingBytes.indexOf("<STMTTRN>") + 1);
    // The 10 is the length of "</STMTTRN>", so the cut falls right behind the tag. No newline
    // follows it, which makes the last line's number the count of newlines plus one.
    const qsizetype cut = checkingBytes.indexOf("</STMTTRN>", second) + 10;
    const QByteArray truncated = checkingBytes.left(cut);
    const qsizetype lastLine = truncated.count('\n') + 1;
    QByteArray signon = checkingBytes;
    // The replacement changes every status that starts with 0, but cutting the text at the bank
    // section leaves just the sign-on's. The closing tag is then put back, so the file is whole
    // and only its status is refused.
    signon.replace("<CODE>0", "<CODE>15500");
    signon.truncate(signon.indexOf("<BANKMSGSRSV1>"));
    signon += "</OFX>\n";
    // The sign-on succeeds and the file is well formed, so there is no error to report; the
    // missing accounts are said in an alert instead.
    const QByteArray noStatements =
        "<?xml version=\"1.0\"?><OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE>"
        "</STATUS></SONRS></SIGNONMSGSRSV1></OFX>";
    // `detail` is a part of the error's text, and an empty one skips that check. NoStatements has
    // to stay last, because the checks after the loop read what the final round left behind.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QStringList errors;
        QString detail;
        int alerts;
    } rows[] = {
        {"SignonStatus", signon, {"unableToImport"}, QString(), 0},
        {"CutShort", truncated, {"unableToImport"}, QStringLiteral("line %1,").arg(lastLine), 0},
        {"NotOFX", "Date,Amount\n2024-01-01,5\n", {"unableToImport"}, QStringLiteral("no <OFX> element"), 0},
        {"NoStatements", noStatements, {}, QString(), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each file is named after its row, so the path in an error, or the name in the alert, can
        // be matched to it.
        const QString path = folder.filePath(QString::fromLatin1(row.name) + QStringLiteral(".ofx"));
        writeFile(path, row.bytes);
        shown.clear();
        details.clear();
        alerts.clear();
        shownOptions = 0;
        const qint64 before = changes();
        commands->OFXImport(path);
        EXPECT_EQ(shown, row.errors);
        EXPECT_EQ(alerts.size(), row.alerts);
        EXPECT_EQ(shownOptions, 0);
        EXPECT_EQ(changes(), before);
        EXPECT_TRUE(document.canSaveOrSync());
        if (!row.detail.isEmpty()) {
            ASSERT_EQ(details.size(), 1);
            EXPECT_TRUE(details.front().contains(row.detail)) << details.front().toStdString();
            EXPECT_TRUE(details.front().contains(path));
        }
    }
    ASSERT_EQ(details.size(), 0);
    EXPECT_EQ(alerts.value(0),
              QStringLiteral("The file \"NoStatements.ofx\" can't be imported because it doesn't "
                             "contain any accounts."));
}

// Checks the whole text, label by label. The status has no message element, and its line then
// shows "-" instead of being left out.
TEST_F(OFXImportOptions, ErrorStatusesArePairedWithTheirLabels)
{
    const QString path = folder.filePath(QStringLiteral("signon.ofx"));
    writeFile(path, "<?xml version=\"1.0\"?><OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500</CODE>"
                    "<SEVERITY>ERROR</SEVERITY></STATUS></SONRS></SIGNONMSGSRSV1></OFX>");
    commands->OFXImport(path);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.front(),
              QStringLiteral("File:  %1\nPath:  OFX.SIGNONMSGSRSV1.SONRS.STATUS\nCode:  15500\n"
                             "Severity:  ERROR\nMessage:  -")
                  .arg(path));
}

} // namespace
