// The QIF options window: what it shows of the account's choices, the three pop-ups that keep
// three targets, the duplicate options, what OK stores in the account and the reader, and the
// refusals of OK.

#include "ImportWindowFixture.h"

#include "interchange/TLMQIFImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Works mostly on the base's `options` controller without showing a window: initialise it with a
// file, set the widgets, call the handler and read the result. Only the last test goes through the
// import command.
class QIFImportOptions : public ImportWindowFixture
{
protected:
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        options.setDocument(&document);
        options.setAccount(&checking());
    }
    static int tag(QComboBox *box) { return box->currentData().toInt(); }
};

// The same controller is initialised twice, first with a file of two accounts and then with one
// that names none. The second must replace the list, leaving "All Entries" alone, not add to it.
TEST_F(QIFImportOptions, TheWindowShowsTheAccountsChoicesAndTheFilesAccounts)
{
    // A stored format that no item carries must fall back to the first item, not leave the pop-up
    // empty.
    checking().setQIFImportDateFormat(7); // no item carries it
    checking().setQIFImport_FindDuplicates(false);
    const QString accounts = folder.filePath(QStringLiteral("accounts.qif"));
    writeFile(accounts, "!Account\nNFirst\nTBank\n^\n!Type:Bank\nD1/1/20\nT5\n^\n"
                        "!Account\nNSecond\nTBank\n^\n!Type:Bank\nD1/2/20\nT6\n^\n");
    ASSERT_TRUE(options.ImportOptions_InitWithFile(accounts, 4));
    QComboBox *names = options.importOptions_Account_Button();
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(1), QStringLiteral("Second"));
    EXPECT_EQ(options.importOptions_DateFormat_Button()->currentIndex(), 0);
    EXPECT_FALSE(options.importOptions_FindDuplicatesOnlyDateAndAmount_Button()->isEnabled());
    EXPECT_TRUE(options.importOptions_ZeroAmounts_Debits_Radio()->isChecked());
    EXPECT_EQ(options.reader()->sourceName(), QStringLiteral("accounts.qif"));

    ASSERT_TRUE(options.ImportOptions_InitWithFile(qifPath, 4));
    ASSERT_EQ(options.importOptions_Account_Button()->count(), 1);
    EXPECT_EQ(options.importOptions_Account_Button()->itemText(0), QStringLiteral("All Entries"));
    // Ticking the box must enable the finer duplicate options, which were disabled because the
    // account had the search off.
    options.importOptions_FindDuplicates_Button()->setChecked(true);
    EXPECT_TRUE(options.importOptions_FindDuplicatesOnlyImportedEntries_Button()->isEnabled());
}

TEST_F(QIFImportOptions, ThePopUpsKeepThreeDifferentTargets)
{
    checking().setQIFImport_SwapOptions_Category(0);
    checking().setQIFImport_SwapOptions_ToFrom(1);
    checking().setQIFImport_SwapOptions_Description(2);
    ASSERT_TRUE(options.ImportOptions_InitWithFile(qifPath, 4));
    QComboBox *categories = options.importOptions_Categories_Button();
    QComboBox *payees = options.importOptions_Payees_Button();
    QComboBox *memos = options.importOptions_Memos_Button();
    // Categories to the to/from, which the payees had: the payees take what nobody uses.
    categories->setCurrentIndex(categories->findData(1));
    options.ImportOptions_SwapOptions(categories);
    EXPECT_EQ(tag(categories), 1);
    EXPECT_EQ(tag(payees), 0);
    EXPECT_EQ(tag(memos), 2);
}

// Changes every kind of widget and reads the result in three places: the account object, its
// database row and the reader that will parse the file.
TEST_F(QIFImportOptions, OKStoresTheChoicesInTheAccountRowAndTheReader)
{
    ASSERT_TRUE(options.ImportOptions_InitWithFile(qifPath, 4));
    QComboBox *formats = options.importOptions_DateFormat_Button();
    formats->setCurrentIndex(formats->findData(12));
    options.importOptions_DecimalSeparator_ComboBox()->setCurrentText(QStringLiteral(","));
    // No thousands separator is a valid choice next to a decimal comma.
    options.importOptions_ThousandsSeparator_ComboBox()->setCurrentText(QString());
    options.importOptions_ZeroAmounts_Deposits_Radio()->setChecked(true);
    options.importOptions_FindDuplicatesOnlyDateAndAmount_Button()->setChecked(true);
    options.ImportOptions_OK();
    EXPECT_EQ(checking().QIFImportDateFormat(), 12);
    // The thousands separator is stored as an empty text, which shows as nothing between two bars
    // in "12|,||1|1". A NULL there would make the whole string NULL.
    EXPECT_EQ(text("SELECT QIFImportDateFormat || '|' || QIFImportDecimalSeparator || '|' || "
                   "QIFImportThousandsSeparator || '|' || QIFImportZeroAmountsAsDeposits || '|' || "
                   "QIFImport_FindDuplicatesStyle FROM accounts"),
              QStringLiteral("12|,||1|1"));
    EXPECT_EQ(options.reader()->dateFormat(), QStringLiteral("d/M/yyyy"));
    EXPECT_EQ(options.reader()->decimalSeparator(), QStringLiteral(","));
    // -1 means that no single account was picked, as the file offers only "All Entries".
    EXPECT_EQ(options.reader()->importAccount(), -1);
    EXPECT_EQ(options.reader()->findDuplicatesStyle(), 1);
    EXPECT_TRUE(options.reader()->importZeroAmountsAsDeposits());
}

// With a comma for both, an amount such as 1,234 could be read two ways, so OK shows a message and
// stores nothing.
TEST_F(QIFImportOptions, OKRefusesOneTextForBothSeparators)
{
    ASSERT_TRUE(options.ImportOptions_InitWithFile(qifPath, 4));
    options.importOptions_DecimalSeparator_ComboBox()->setCurrentText(QStringLiteral(","));
    options.importOptions_ThousandsSeparator_ComboBox()->setCurrentText(QStringLiteral(","));
    options.ImportOptions_OK();
    EXPECT_FALSE(options.importOptions_Message_Field()->text().isEmpty());
    EXPECT_EQ(checking().QIFImportThousandsSeparator(), QStringLiteral(","));
    // This is the check that proves it: the account's thousands separator was a comma already, so
    // only the decimal one would show a change.
    EXPECT_EQ(checking().QIFImportDecimalSeparator(), QStringLiteral("."));
}

// When the account's row can't be saved, the import stops before the preview, an error is shown,
// and the account object must hold its old format 0, not the 12 chosen in the window.
TEST_F(QIFImportOptions, AnAccountRowThatCannotBeWrittenStopsTheImport)
{
    // The trigger aborts any update of the table, so the database itself refuses the write. Being
    // temporary, it exists only on the connection that made it and goes away with it.
    exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT,'refused'); END;");
    onOptions({[](TLMQIFImportController &options) {
        QComboBox *formats = options.importOptions_DateFormat_Button();
        // A format other than the stored 0 gives OK a changed value to write, which the trigger
        // can then refuse.
        formats->setCurrentIndex(formats->findData(12));
        options.importOptions_OK_Button()->click();
    }});
    onPreview({});
    commands->QIFImport(qifPath);
    EXPECT_EQ(shownPreviews, 0);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(checking().QIFImportDateFormat(), 0);
    EXPECT_TRUE(document.canSaveOrSync());
}

} // namespace
