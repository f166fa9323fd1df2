// The account sheet on its own: its icon menu of built-in icons, the pictures chosen by the user,
// the currency pop-up and the leaving checks of its panes.

#include "accounts/TLMAccountEditSheet.h"
#include "accounts/TLMAccountIcons.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/text/QVTextField.h"
#include "widgets/images/ZARNImageViewPopUpButton.h"
#include "widgets/windows/ZARNTabView.h"
#include "widgets/windows/ZARNTabViewItem.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Builds each sheet directly and fills it with AccountEditSheet_Populate from accounts and
// currencies made in memory, so no document or database takes part. The tests then trigger menu
// actions or call the sheet's slots by hand, and read the outcome back through its accessors.
// Populate has to come first, because the menu and the pop-up are counted on to be filled
// afterwards. The built-in icon names and pictures are checked apart from any sheet.
std::shared_ptr<TLMCurrency> currency(const QString &code, const QString &description)
{
    auto made = std::make_shared<TLMCurrency>();
    made->setCode(code);
    made->setDescription(description);
    return made;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

TEST(TLMAccountEditSheet, EveryBuiltInIconHasBothPictures)
{
    // The two counts pin the built-in set, so adding or dropping an icon or group means changing
    // them. The 18 groups also enter the menu counts of 22 and 25 in the next test.
    const QStringList names = TLMAccountIcons::builtInNames();
    EXPECT_EQ(names.size(), 92);
    EXPECT_EQ(TLMAccountIcons::builtInGroups().size(), 18);
    for (const QString &name : names) {
        EXPECT_FALSE(TLMAccountIcons::smallIcon(name).isNull()) << name.toStdString();
        EXPECT_EQ(TLMAccountIcons::largeIcon(name).width(), 128) << name.toStdString();
    }
}

TEST(TLMAccountEditSheet, ChosenPicturesFitTheirBoxesAndStandNewestFirst)
{
    // Scaling keeps the proportions and also enlarges. 400 x 100 is held by the width: a tenth
    // gives 40 x 10, and 128 wide gives 32 high. 10 x 10 grows to 20 and 64, short of those
    // widths, so there the height is the limit.
    const struct
    {
        QSize picture, small, large;
    } cases[] = {
        {{400, 100}, {40, 10}, {128, 32}},
        {{10, 10}, {20, 20}, {64, 64}},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(TLMAccountEditSheet::fittedIconSize(row.picture, TLMAccountEditSheet::smallIconBox),
                  row.small);
        EXPECT_EQ(TLMAccountEditSheet::fittedIconSize(row.picture, TLMAccountEditSheet::largeIconBox),
                  row.large);
    }

    TLMAccount account;
    account.setName(QStringLiteral("Checking"));
    TLMAccountEditSheet sheet;
    sheet.AccountEditSheet_Populate(account, {currency(QStringLiteral("USD"), QStringLiteral("US Dollar"))},
                                    true);
    QMenu *menu = sheet.accountEditSheet_Icon_Button()->menu();
    // The current icon, a separator, 18 built-in items, a separator and "Choose...".
    ASSERT_EQ(menu->actions().size(), 22);
    EXPECT_EQ(menu->actions().last()->text(), "Choose...");

    sheet.addCustomIcon(picture(400, 100));
    sheet.addCustomIcon(picture(10, 10));
    // Taken after both pictures are added, since adding changes the menu. Row 0 is the current
    // icon, 1 a separator, 2 and 3 the pictures, 4 a separator, 5 to 22 the built-in groups, 23 a
    // separator and 24 the last item.
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 25) << "two items and one separator more";
    // An action without an "icon" entry gives a null image of size 0 x 0, so the comparison fails
    // instead of crashing.
    const auto iconOf = [](const QAction *item) {
        return item->data().toMap().value("icon").value<QImage>();
    };
    EXPECT_EQ(iconOf(items[2]).size(), QSize(20, 20)) << "the newest first";
    EXPECT_EQ(iconOf(items[3]).size(), QSize(40, 10));
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(sheet.chosenIcon()->size(), QSize(20, 20));
    EXPECT_EQ(sheet.chosenIcon128()->size(), QSize(64, 64));
    EXPECT_EQ(sheet.accountEditSheet_Icon_Button()->selectedItemIndex(), 0);

    // A built-in icon from a colour group's submenu.
    QMenu *submenu = items[9]->menu();
    ASSERT_NE(submenu, nullptr);
    submenu->actions().first()->trigger();
    // Built-in icons come at their own widths, 32 and 128, whatever the user's pictures chosen
    // before measured.
    EXPECT_EQ(sheet.chosenIcon()->width(), 32);
    EXPECT_EQ(sheet.chosenIcon128()->width(), 128);
    EXPECT_EQ(sheet.accountEditSheet_Icon_Button()->image().width(), 32);
}

TEST(TLMAccountEditSheet, TheCurrencyPopUpAndTheNamePane)
{
    TLMAccount account;
    account.setName(QStringLiteral("Checking"));
    account.setCurrency(currency(QStringLiteral("EUR"), QStringLiteral("Euro")));
    account.setStartingBalance(12.5);
    // The EUR entry is a different object from the account's own currency and has another
    // description, so row 1 can be found by nothing but the code.
    const QList<std::shared_ptr<TLMCurrency>> currencies = {
        currency(QStringLiteral("USD"), QStringLiteral("US Dollar")),
        currency(QStringLiteral("EUR"), QString())};
    TLMAccountEditSheet sheet;
    sheet.AccountEditSheet_Populate(account, currencies, false);
    QVPopUpButton *popUp = sheet.accountEditSheet_Currency_Button();
    EXPECT_EQ(popUp->itemText(0), "USD (US Dollar)");
    EXPECT_EQ(popUp->itemText(1), "EUR") << "the code alone without a description";
    EXPECT_EQ(popUp->currentIndex(), 1) << "chosen by code";
    EXPECT_DOUBLE_EQ(sheet.startingBalance(), 12.5);

    // Choosing another currency keeps the starting balance's value.
    popUp->setCurrentIndex(0);
    // The slot is called by hand after the index is set, because it reads the new choice from the
    // pop-up.
    sheet.accountEditSheet_Currency_Button(popUp);
    EXPECT_EQ(sheet.selectedCurrency(), currencies[0]);
    EXPECT_DOUBLE_EQ(sheet.startingBalance(), 12.5);

    // The General pane is not left with an empty name, which gets the account's name back.
    sheet.accountEditSheet_Name_Field()->clear();
    // The control is moved to the new segment first, as a click would do, so that tag 0 below
    // proves the sheet moved it back.
    sheet.accountEditSheet_ModeControl()->setSelectedSegment(3);
    sheet.accountEditSheet_ModeControl(3);
    EXPECT_EQ(sheet.accountEditSheet_TabView()->selectedTabViewItem()->identifier(), "general");
    EXPECT_EQ(sheet.accountEditSheet_ModeControl()->selectedSegmentTag(), 0);
    EXPECT_EQ(sheet.name(), "Checking");
    // The refused switch has already restored the name, so the same pane can now be left.
    sheet.accountEditSheet_ModeControl(4);
    EXPECT_EQ(sheet.accountEditSheet_TabView()->selectedTabViewItem()->identifier(), "security");
    EXPECT_TRUE(sheet.selectedTabMayBeLeft());
}

} // namespace
