/*
 * Drives the accessory views of the export panels without a main window, finding their controls by
 * object name and comparing what the controls show with what the getters return. One group covers
 * the account, date and encoding menus of the QIF view, the other the radio buttons and check
 * boxes of the text view. Changes are made both through setters and by clicks, since the two must
 * lead to the same state. Values that match no item must leave the current selection alone.
 */
#include "mainwindow/export/TLMQIFExportAccessoryView.h"
#include "mainwindow/export/TLMTextExportAccessoryView.h"

#include "model/accounts/TLMAccount.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Accounts get the creator 5 and the given number, so two of them stay distinct. A locked one is
// simply an account that is not authenticated.
std::shared_ptr<TLMAccount> namedAccount(const QString &name, int32_t number, bool locked = false)
{
    auto account = std::make_shared<TLMAccount>();
    account->setName(name);
    account->setIdee(QVUIIDMake(5, number));
    account->setAuthenticated(!locked);
    return account;
}

// Also expects an accessible name on each control it finds. A missing control is reported but does
// not end the test, so callers must check for null before using the result.
template <typename Control> Control *control(QWidget &view, const char *name)
{
    auto *found = view.findChild<Control *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    if (found)
        EXPECT_FALSE(found->accessibleName().isEmpty()) << name;
    return found;
}

QStringList itemTexts(const QComboBox &box)
{
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

TEST(ExportAccessoryView, ExportChoicesShowLockedAccountsDisabled)
{
    TLMQIFExportAccessoryView view;
    const auto checking = namedAccount(QStringLiteral("Checking"), 1);
    const auto secret = namedAccount(QStringLiteral("Secret"), 2, true);
    view.populateExportAccountsButton({checking, secret});
    QComboBox *box = control<QComboBox>(view, "exportAccounts_Button");
    ASSERT_NE(box, nullptr);
    // The empty texts at rows 1 and 4 set the accounts apart from the general choices, which puts
    // Checking at row 2 and Secret at row 3 for the checks below.
    EXPECT_EQ(itemTexts(*box),
              QStringList({"Current Search Results", "", "Checking", "Secret (Locked)", "", "All Accounts"}));
    const auto *model = qobject_cast<QStandardItemModel *>(box->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->item(2)->isEnabled());
    EXPECT_FALSE(model->item(3)->isEnabled());

    struct Case
    {
        const char *name;
        qint64 choice;
        const char *selected;
    };
    // Starts on a known item, so the first case does not depend on the view's initial selection.
    view.setExportAccount(TLMExportAccessoryView::allAccountsChoice);
    // The order matters: the last two choices match no item and must keep the Checking selected by
    // the third, so moving them would change what they expect.
    const Case cases[] = {
        {"All Accounts", TLMExportAccessoryView::allAccountsChoice, "All Accounts"},
        {"Current Search Results", TLMExportAccessoryView::currentSearchResultsChoice,
         "Current Search Results"},
        {"an account's number", 0, "Checking"},
        {"the current account's code is not an item", TLMExportAccessoryView::currentAccountChoice,
         "Checking"},
        {"a number that names no account", 987654, "Checking"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zero is used by this table only, to mean selection through the account object in place
        // of a number.
        if (c.choice == 0)
            view.setExportedAccount(*checking);
        else
            view.setExportAccount(c.choice);
        EXPECT_EQ(box->currentText(), QLatin1String(c.selected));
    }
    EXPECT_EQ(view.exportedAccount(), checking);
    view.setExportAccount(TLMExportAccessoryView::allAccountsChoice);
    EXPECT_EQ(view.exportAccount(), TLMExportAccessoryView::allAccountsChoice);
    // "All Accounts" names no single account, so there is none to return.
    EXPECT_EQ(view.exportedAccount(), nullptr);
}

TEST(ExportAccessoryView, DatePatternsAndEncodings)
{
    TLMQIFExportAccessoryView view;
    QComboBox *dates = control<QComboBox>(view, "exportDateFormat_Button");
    QComboBox *encodings = control<QComboBox>(view, "encoding_Button");
    ASSERT_TRUE(dates && encodings);
    EXPECT_EQ(dates->count(), 12);
    view.setExportDateFormat(QStringLiteral("d/M/yyyy"));
    EXPECT_EQ(view.exportDateFormat(), QStringLiteral("d/M/yyyy"));
    // The item's data holds the pattern's code, which is what is compared here and not the row in
    // the menu.
    EXPECT_EQ(dates->currentData().toInt(), 12);
    // A pattern of no code leaves the selection as it was.
    view.setExportDateFormat(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(view.exportDateFormat(), QStringLiteral("d/M/yyyy"));

    // The setter takes the encoding constant while the getter returns it as QVStringEncodingNumber
    // gives it, so the expected value is converted first.
    view.setEncoding(QVASCIIStringEncoding);
    EXPECT_EQ(view.encoding(), QVStringEncodingNumber(QVASCIIStringEncoding));
    view.setEncoding(QVUTF8StringEncoding);
    EXPECT_EQ(view.encoding(), QVStringEncodingNumber(QVUTF8StringEncoding));
    EXPECT_EQ(encodings->currentText(),
              QVStringEncoding::localizedNameOfStringEncoding(QVUTF8StringEncoding));
}

TEST(TextExportAccessoryView, TheDataFormatChangesThePanelsExtensionAtOnce)
{
    TLMTextExportAccessoryView view;
    TLMPackageFileDialog panel(nullptr, QStringLiteral("Export Text"), QString());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    // Suffix and file name start out as csv, so the change to txt further down can only come from
    // the click on the tab button.
    panel.setDefaultSuffix(QStringLiteral("csv"));
    panel.selectFile(QStringLiteral("Tallomir Export.csv"));
    view.setSavePanel(&panel);
    QRadioButton *tab = control<QRadioButton>(view, "dataFormat_Tab");
    QRadioButton *comma = control<QRadioButton>(view, "dataFormat_Comma");
    ASSERT_TRUE(tab && comma);
    // This is the object name that Qt gives the name field of its own file dialog; a native dialog
    // would have no such child.
    auto *name = panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);

    tab->click();
    // The tags are 10 for tab and 0 for comma. The name typed in the field has to follow the
    // suffix, or the file would keep the old extension.
    EXPECT_EQ(view.dataFormat(), 10);
    EXPECT_EQ(panel.defaultSuffix(), QStringLiteral("txt"));
    EXPECT_EQ(name->text(), QStringLiteral("Tallomir Export.txt"));
    comma->click();
    EXPECT_EQ(view.dataFormat(), 0);
    EXPECT_EQ(panel.defaultSuffix(), QStringLiteral("csv"));
    EXPECT_EQ(name->text(), QStringLiteral("Tallomir Export.csv"));

    // Formats of neither tag change nothing.
    view.setDataFormat(10);
    // 3 belongs to neither button, so the tab format set just before must remain.
    view.setDataFormat(3);
    EXPECT_EQ(view.dataFormat(), 10);
    // The panel is declared after the view and is therefore destroyed first; detaching it keeps
    // the view from holding a pointer to a panel that is gone.
    view.setSavePanel(nullptr);
}

TEST(TextExportAccessoryView, TheSplitBoxEnablesTheParentAmountsBox)
{
    TLMTextExportAccessoryView view;
    QCheckBox *splits = control<QCheckBox>(view, "includeSplitLineItemsButton");
    QCheckBox *parents = control<QCheckBox>(view, "includeParentEntryAmountsButton");
    ASSERT_TRUE(splits && parents);
    // Set explicitly, so that each click below is known to switch the box on and then off.
    view.setIncludeSplitLineItems(false);
    EXPECT_FALSE(parents->isEnabled());
    splits->click();
    EXPECT_TRUE(view.includeSplitLineItems());
    EXPECT_TRUE(parents->isEnabled());
    splits->click();
    EXPECT_FALSE(parents->isEnabled());
    // The setter must enable the dependent box just as a click does, and not merely tick the split
    // box.
    view.setIncludeSplitLineItems(true);
    EXPECT_TRUE(parents->isEnabled());
    view.setIncludeParentEntryAmounts(true);
    EXPECT_TRUE(view.includeParentEntryAmounts());
}

} // namespace
