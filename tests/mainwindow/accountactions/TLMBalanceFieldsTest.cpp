// The figure under the registers, chosen with clicks on the balance pop-ups' items: the total of
// the shown and of the selected entries (void entries never count, a split entry's lines do), the
// colour of the scoop by the figure's sign, and All Accounts' figures in the document's currency.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// Checking, the current account, in dollars: +100.00, -30.00 and a void -50.00.
constexpr const char *balanceFieldsCheckingSQL =
    "INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
    "decimalSeparator,rate,lastUpdate) VALUES ('USD','US Dollar','$',1,',','.',1.0,20260101),"
    "('EUR','Euro','E',1,'.',',',2.0,20260101);"
    "UPDATE general SET currency='USD', selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES (0,10001,0,20001,20260101,100,2,2147483647),(0,10001,0,20002,20260102,-30,1,2147483647),"
    "(0,10001,0,20003,20260103,-50,129,2147483647);";

// Each test loads its rows through open(), keeps the returned window, then drives it by pop-up
// clicks, register selections or direct updates and compares what the labels show. Expected texts
// come from formatted(), expected colours from expectTint().
class TLMBalanceFieldsTest : public TLMWindowSetUpFixture
{
protected:
    // Searches the whole top-level window by object name and type. The result is null when no
    // widget has both, and window has to be set first.
    template <typename Widget> Widget *child(const char *name) const
    {
        return window->window()->findChild<Widget *>(QLatin1String(name));
    }

    // Opens the pop-up with a click and clicks the item with that title.
    void choose(const char *popUpName, const QString &title)
    {
        // The ASSERTs below leave choose() alone, not the test that called it, so a failed click
        // is recorded and the caller goes on to its own checks.
        auto *popUp = child<ZARNChiseledTextPopUpButton>(popUpName);
        ASSERT_NE(popUp, nullptr);
        QApplication::setActiveWindow(window->window());
        QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->rect().center());
        QMenu *menu = nullptr;
        // The lambda stores the active pop-up in menu and yields it as the condition, so events
        // run until a QMenu is up or two seconds have passed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 2000));
        QAction *item = nullptr;
        // The loop has no break, so the last item with the title would win. Titles are therefore
        // expected to be unique within one pop-up.
        for (QAction *candidate : menu->actions())
            if (candidate->text() == title)
                item = candidate;
        ASSERT_NE(item, nullptr) << title.toStdString();
        // actionGeometry() is in the menu's own coordinates, as mouseClick() needs, so the click
        // lands on the item wherever the menu opened.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // The check of the chosen item waits until the menu is gone, which also keeps this menu
        // from being taken for the next one when choose() runs again.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000));
        // Compares pointers, not titles: the actions in the open menu are the very items the
        // button reports as selected.
        EXPECT_EQ(popUp->selectedItem(), item);
        EXPECT_TRUE(item->isChecked());
    }

    // Finds an entry by exact amount, which works because the amounts asked for, such as -30, have
    // an exact double form. The first match is returned, so amounts should differ within an
    // account. Callers use the result directly and must ask for an amount their rows hold.
    std::shared_ptr<TLMAccountEntry> entryOf(const QString &account, double amount) const
    {
        for (const auto &candidate : document->accounts())
            if (candidate->name() == account)
                for (const auto &entry : candidate->entries())
                    if (entry->amount() == amount)
                        return entry;
        return nullptr;
    }

    // Formats with the open document's own currency, so the tests compare figures and do not spell
    // out symbols or separators. Call it after open(), as it reads the current document.
    QString formatted(double figure) const
    {
        return document->currency()->formatter()->stringForObjectValue(figure);
    }

    // The colour in the scoop's lower middle, where the overlay leaves the tint alone.
    QColor scoopColor(const char *scoopName) const
    {
        // The point (60, 16) is in logical units while the image counts device pixels. At a ratio
        // of 2 the pixel read is (120, 32), the same spot of the picture.
        const QImage image = child<QLabel>(scoopName)->pixmap().toImage();
        const double scale = image.devicePixelRatio();
        return image.pixelColor(int(60 * scale), int(16 * scale));
    }

    // The colour at alpha 0.95 kept where the opaque mask is: the colour's own, 5 % darker, opaque.
    static void expectTint(const QColor &shown, const QVRGBAColor &preference)
    {
        // A preferred component of 0.2 should show as 0.19, and one of 1.0 as 0.95. The tolerance
        // of 0.01 is about two and a half steps of an 8-bit channel, enough for rounding while
        // blending, while alpha has to be exact.
        const QColor wanted = ZARNNSColorAdditions::colorWithRGBAColor(preference);
        EXPECT_NEAR(shown.redF(), wanted.redF() * 0.95, 0.01) << shown.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(shown.greenF(), wanted.greenF() * 0.95, 0.01)
            << shown.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(shown.blueF(), wanted.blueF() * 0.95, 0.01) << shown.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(shown.alpha(), 255);
    }

    // Set from open() before any helper is used, since child(), choose() and scoopColor() read it.
    // A test that opens again stores the new result here, and the helpers look their widgets up
    // afresh at each call.
    CountingWindowController *window = nullptr;
};

// Walks one window through the search, selection and running figures. The steps build on each
// other: the selection left by one is the starting point of the next.
TEST_F(TLMBalanceFieldsTest, SearchAndSelectionTotalsLeaveVoidEntriesOut)
{
    TLMPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(true);
    window = open(balanceFieldsCheckingSQL);
    ASSERT_NE(window, nullptr);
    auto *field = child<QLabel>("accountBalance_Field");
    ASSERT_NE(field, nullptr);
    // 100 - 30 = 70. Had the void -50 been counted, the field would read 20.
    EXPECT_EQ(field->text(), formatted(70)) << "the balance, shown once the window is filled";

    choose("accountBalance_PopUp", QStringLiteral("Search Total"));
    EXPECT_EQ(window->accountBalanceMode(), 2);
    EXPECT_EQ(field->text(), formatted(70));
    // 70 is not negative, so the scoop has to carry the deposits colour.
    expectTint(scoopColor("accountBalance_Scoop"), TLMPreferences::sharedPreferences()->depositsColor());

    // The selection's figures follow the register's selection.
    choose("accountBalance_PopUp", QStringLiteral("Selection Total"));
    TLMAccountEntryOutlineViewController *entries = window->entryOutlineViewController();
    // Each row gives the amounts to select and the total they should make. The row with nothing
    // selected comes last on purpose: it leaves the register without a selection, which the
    // running balance check after the loop starts from.
    const struct
    {
        const char *name;
        QList<double> selected;
        double total;
    } selections[] = {
        {"the void entry alone", {-50}, 0},
        {"a deposit and the void entry", {100, -50}, 100},
        {"the two that count", {100, -30}, 70},
        {"nothing", {}, 0},
    };
    for (const auto &row : selections) {
        SCOPED_TRACE(row.name);
        // Plain pointers are enough here, because the account in the open document keeps the
        // entries alive after the temporary shared pointers from entryOf() are gone.
        QList<const TLMAccountEntry *> chosen;
        for (double amount : row.selected)
            chosen.append(entryOf(QStringLiteral("Checking"), amount).get());
        // An empty list takes another path: the outline view's selection is cleared directly
        // instead of being replaced through selectEntries().
        if (chosen.isEmpty())
            entries->outlineView()->clearSelection();
        else
            entries->selectEntries(chosen);
        // Read straight after the selection changes, with no wait and no explicit update, so the
        // change of selection itself has to refresh the field.
        EXPECT_EQ(field->text(), formatted(row.total));
    }

    // The running balance of the selected entry; none selected shows 0.
    choose("accountBalance_PopUp", QStringLiteral("Running Balance"));
    // Nothing is selected since the last row of the table above, hence 0 and not the balance of
    // 70.
    EXPECT_EQ(field->text(), formatted(0));
    const std::shared_ptr<TLMAccountEntry> debit = entryOf(QStringLiteral("Checking"), -30);
    entries->selectEntry(debit.get());
    EXPECT_EQ(field->text(), formatted(debit->cachedRunningBalance()));
    // Pins the cached value to 100 - 30 = 70. The line above only shows that field and cache
    // agree, which they could also do on a wrong figure.
    EXPECT_EQ(debit->cachedRunningBalance(), 70);
}

// Covers the sign rule with one account per document, then the ways the scoop is repainted or left
// alone: a changed colour, colours switched off, and no current account.
TEST_F(TLMBalanceFieldsTest, TheScoopTakesTheColourOfTheFiguresSign)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setUseColorsForAccountBalancesAndTotals(true);
    // The pop-up is not clicked in this test, so the mode is set here and not left to whatever was
    // stored before.
    preferences.setBalanceMode(0);
    // Only a figure below zero takes the debits colour, and a single cent is enough. Zero counts
    // with the deposits, and 0.004, which is less than half a cent, has to read as 0.
    const struct
    {
        const char *amount;
        double figure;
        bool debits;
    } cases[] = {{"-0.01", -0.01, true}, {"0", 0, false}, {"0.004", 0, false}, {"12.5", 12.5, false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.amount);
        // The amount is pasted in as text, so the row holds the number exactly as the table spells
        // it. Each pass opens a document of its own with that one entry.
        const QByteArray sql =
            QByteArray("UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;"
                       "INSERT INTO accounts (name,creator,number,version) VALUES ('Cash',0,10001,28);"
                       "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                       "entryFlags,folderCreator) VALUES (0,10001,0,20001,20260101,") +
            row.amount + ",0,2147483647);";
        window = open(sql.constData());
        ASSERT_NE(window, nullptr);
        // Called directly, so the checks below do not depend on when the window would have
        // refreshed the figure by itself.
        window->AccountBalance_Field_Update();
        EXPECT_EQ(child<QLabel>("accountBalance_Field")->text(), formatted(row.figure));
        expectTint(scoopColor("accountBalance_Scoop"),
                   row.debits ? preferences.debitsColor() : preferences.depositsColor());
    }

    // A new debits colour reaches the scoop once the preferences say they changed.
    window = open("UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;"
                  "INSERT INTO accounts (name,creator,number,version) VALUES ('Cash',0,10001,28);"
                  "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                  "folderCreator) VALUES (0,10001,0,20001,20260101,-3,0,2147483647);");
    ASSERT_NE(window, nullptr);
    // Kept by value before the preference is overwritten; the loop below needs it to put the user
    // colour back.
    const QVRGBAColor savedDebits = preferences.debitsColor();
    const QVRGBAColor blue{0.1, 0.2, 0.9, 1.0};
    // The first pass proves that a new colour arrives, the second restores the saved one and
    // checks it the same way. As expectTint() uses EXPECT, a mismatch on blue does not stop the
    // restoring pass.
    for (const QVRGBAColor &debits : {blue, savedDebits}) {
        preferences.setDebitsColor(debits);
        // Setting the colour is followed by the notification and no direct update, so the window
        // has to repaint the scoop in answer to it. The entry of -3 keeps the figure on the debits
        // side.
        QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
        expectTint(scoopColor("accountBalance_Scoop"), debits);
    }

    // Without colours the scoop keeps the plain image that turning them off gave it.
    auto *scoop = child<QLabel>("accountBalance_Scoop");
    preferences.setUseColorsForAccountBalancesAndTotals(false);
    // Taken after colours are switched off, because that switch may itself replace the picture.
    // Only the update that follows is under test.
    const qint64 before = scoop->pixmap().cacheKey();
    window->AccountBalance_Field_Update();
    // A newly made pixmap would have another cache key even with identical pixels, so an equal key
    // shows that the update did not set the picture again.
    EXPECT_EQ(scoop->pixmap().cacheKey(), before);

    // Without a current account: 0 in the document's currency, in the deposits colour.
    preferences.setUseColorsForAccountBalancesAndTotals(true);
    // These rows leave the selected account in the general table alone, so none is current. The
    // entry of -8 is there to show that its amount and its debits colour stay out of the figure.
    window = open("INSERT INTO accounts (name,creator,number,version) VALUES ('Cash',0,10001,28);"
                  "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                  "folderCreator) VALUES (0,10001,0,20001,20260101,-8,0,2147483647);");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->currentAccount(), nullptr);
    window->AccountBalance_Field_Update();
    EXPECT_EQ(child<QLabel>("accountBalance_Field")->text(), formatted(0));
    expectTint(scoopColor("accountBalance_Scoop"), preferences.depositsColor());
}

// The scoop shows its overlay drawn over the colour kept inside its mask, pixel for pixel.
TEST_F(TLMBalanceFieldsTest, TheScoopIsItsOverlayOverTheColourInsideItsMask)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setUseColorsForAccountBalancesAndTotals(true);
    preferences.setBalanceMode(0);
    window = open(balanceFieldsCheckingSQL);
    ASSERT_NE(window, nullptr);
    window->AccountBalance_Field_Update();

    // Rebuilds the expected picture from the same overlay, mask and colour. The alpha of 0.95 has
    // to match the one expectTint() works with, or no tinted pixel would be equal.
    QColor colour = ZARNNSColorAdditions::colorWithRGBAColor(preferences.depositsColor());
    colour.setAlphaF(0.95f);
    const QList<QImage> overlay = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay"));
    const QList<QImage> mask = ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask"));
    const QList<QImage> expected = ZARNImageTintedThroughMask(overlay, mask, colour);
    // Stops here if no picture could be made; value(0) of an empty list would be a null image and
    // the comparison would say nothing useful.
    ASSERT_FALSE(expected.isEmpty());
    const QImage shown = child<QLabel>("accountBalance_Scoop")->pixmap().toImage();
    // Both sides are brought to one format first, because a picture that went through a pixmap may
    // come back in another format and QImage compares images of different formats as unequal.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              expected.value(0).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The entry of -100 is split into -40 and -60, next to a plain entry of -5. Its money has to count
// once: -40 - 60 - 5 = -105, whereas adding the entry to its own lines would give -205.
TEST_F(TLMBalanceFieldsTest, ASplitEntryCountsItsLinesWhereNoSmartFolderIsChosen)
{
    window = open(
        "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;"
        "INSERT INTO accounts (name,creator,number,version) VALUES ('Cash',0,10001,28);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
        "folderCreator) VALUES (0,10001,0,20001,20260101,-100,513,2147483647),"
        "(0,10001,0,20002,20260102,-5,1,2147483647);"
        "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (0,20001,-40),(0,20001,-60);");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->currentAccount(), nullptr);
    // A precondition of the case: the account must have no smart folder chosen, so the total
    // covers whole split entries.
    ASSERT_EQ(window->currentAccount()->smartFolder(), nullptr);
    choose("accountBalance_PopUp", QStringLiteral("Search Total"));
    EXPECT_EQ(child<QLabel>("accountBalance_Field")->text(), formatted(-105));
    // Checks the number behind the text as well, free of formatting and rounding.
    EXPECT_EQ(window->FilteredBalance(), -105);
}

// Uses four accounts whose amounts are far enough apart that a wrong member or a missed conversion
// shows in the sum.
TEST_F(TLMBalanceFieldsTest, AllAccountsFiguresAreInTheDocumentsCurrency)
{
    // Checking in dollars, Savings in a currency worth twice the dollar, Hidden hidden yet a member,
    // Excluded left out of All Accounts.
    window = open(
        "INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
        "decimalSeparator,rate,lastUpdate) VALUES ('USD','US Dollar','$',1,',','.',1.0,20260101),"
        "('EUR','Euro','E',1,'.',',',2.0,20260101);"
        "UPDATE general SET currency='USD';"
        "INSERT INTO accounts (name,creator,number,version,currency,hidden,excludedFromAllAccounts) VALUES "
        "('Checking',0,10001,28,'USD',0,0),('Savings',0,10002,28,'EUR',0,0),"
        "('Hidden',0,10003,28,'USD',1,0),('Excluded',0,10004,28,'USD',0,1);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
        "folderCreator) VALUES (0,10001,0,20001,20260101,10,2,2147483647),"
        "(0,10002,0,20002,20260101,100,2,2147483647),(0,10003,0,20003,20260101,-1,1,2147483647),"
        "(0,10004,0,20004,20260101,1000,2,2147483647);");
    ASSERT_NE(window, nullptr);
    // All Accounts stands for having no current account, so the rows select none.
    ASSERT_EQ(window->currentAccount(), nullptr);
    // The All Accounts list, as the accounts list fills it.
    window->allAccountsEntries_OutlineViewController()->setEntries(document->allAccountsEntries());
    // The tab has to be in front before choose() clicks, since its pop-up lies on that page.
    window->mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("allaccountsentries"));
    auto *field = child<QLabel>("allAccounts_AccountBalance_Field");
    // Savings brings 100 at rate 2, so 200. Deposits are 10 + 200 = 210, debits are the hidden
    // account's -1, and both together give 209. Without conversion the sum would be 109, and with
    // the excluded account 1209.
    const struct
    {
        const char *title;
        int mode;
        double figure;
    } cases[] = {
        {"Search Total", 2, 209},
        {"Deposits Total", 6, 210},
        {"Debits Total", 5, -1},
        {"Balance", 0, 209},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.title);
        choose("allAccounts_AccountBalance_PopUp", QLatin1String(row.title));
        // The mode is checked beside the figure because Search Total and Balance both give 209
        // here; the text alone could not tell which item took effect.
        EXPECT_EQ(window->allAccountsAccountBalanceMode(), row.mode);
        EXPECT_EQ(field->text(), formatted(row.figure));
    }
}

// The preference's own announcement repaints the field at once, in the plain text colour, without
// the preferences window closing first: the bold coloured figure gives way to plain black text.
TEST_F(TLMBalanceFieldsTest, TurningColouredBalancesOffRepaintsTheFieldInPlainTextAtOnce)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setUseColorsForAccountBalancesAndTotals(true);
    preferences.setBalanceMode(0);
    window = open(balanceFieldsCheckingSQL);
    ASSERT_NE(window, nullptr);
    window->AccountBalance_Field_Update();
    auto *field = child<QLabel>("accountBalance_Field");
    ASSERT_FALSE(field->text().isEmpty());
    // The pixels of the figure: those far from the field's most common colour, its background.
    struct Ink
    {
        int count = 0;
        bool allGrey = true;
        int darkest = 255;
    };
    // Renders the field and sums up its figure in three passes: count the colours, take the most
    // frequent as background, then measure the pixels that differ clearly from it. It reads the
    // field anew at each call, so one lambda serves before and after.
    const auto inkOf = [field] {
        const QImage image = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        // Zero cannot occur among the counted colours, as RGB32 pixels read back with full alpha.
        // Its count is therefore 0 and the first real colour replaces it. value() is used because
        // it inserts nothing while the hash is being walked.
        QRgb background = 0;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        Ink ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const QColor ground(background);
                // The three channel differences are added up. On white, a pixel of (230, 230, 230)
                // differs by 75 and is skipped as a faint edge, while (220, 220, 220) differs by
                // 105 and counts as ink.
                if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green()) +
                        std::abs(pixel.blue() - ground.blue()) <
                    90)
                    continue;
                ++ink.count;
                ink.allGrey = ink.allGrey && std::abs(pixel.red() - pixel.green()) <= 8 &&
                              std::abs(pixel.green() - pixel.blue()) <= 8;
                // value() is the largest of the three channels, so a low result means that red,
                // green and blue are all dark, not just one of them.
                ink.darkest = std::min(ink.darkest, pixel.value());
            }
        return ink;
    };
    const Ink coloured = inkOf();
    ASSERT_GT(coloured.count, 0);

    // No update call and no posted notification follow: the setter alone has to bring the field to
    // its new look before the next grab.
    preferences.setUseColorsForAccountBalancesAndTotals(false);
    const Ink plain = inkOf();
    // With no ink at all allGrey would still be true, so this check is what gives the grey check
    // below its meaning.
    EXPECT_GT(plain.count, 0);
    EXPECT_LT(plain.count, coloured.count) << "the figure is no longer bold";
    EXPECT_TRUE(plain.allGrey);
    EXPECT_LT(plain.darkest, 64) << "black text";
}

} // namespace

namespace {

// A balance of $17,324,290.81 in Checking, and one of $5.00 in Savings.
constexpr const char *largeBalanceSQL =
    "INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
    "decimalSeparator,rate,lastUpdate) VALUES ('USD','US Dollar','$',1,',','.',1.0,20260101);"
    "UPDATE general SET currency='USD', selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD'),"
    "('Savings',0,10002,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES (0,10001,0,20001,20260101,17324290.81,2,2147483647),(0,10002,0,20002,20260101,5,2,2147483647);";

// Shows a small, a large and again a small balance in the same field. The middle one has to shrink
// the font, and the last one has to bring the first size back exactly.
TEST_F(TLMBalanceFieldsTest, AFigureWiderThanItsFieldIsShownWholeNeverCutAtTheFront)
{
    window = open(largeBalanceSQL);
    ASSERT_NE(window, nullptr);
    auto *field = child<QLabel>("accountBalance_Field");
    ASSERT_NE(field, nullptr);
    // Measures with the font and text the field has at the moment of the call, against the width
    // left inside its frame and margins.
    const auto fits = [field] {
        return QFontMetricsF(field->font()).horizontalAdvance(field->text()) <= field->contentsRect().width();
    };
    // Zero means not measured yet. The first pass, with $5.00, fills it in, and the two later
    // passes compare against it.
    qreal usualSize = 0;
    for (const char *name : {"Savings", "Checking", "Savings"}) {
        SCOPED_TRACE(name);
        window->selectAccount(document->accountWithName(QString::fromLatin1(name)).get(), std::monostate());
        QApplication::processEvents(); // the layout gives the field its width
        // Wrapped in a string_view so that the characters are compared; == on two plain char
        // pointers would compare addresses.
        const bool large = std::string_view(name) == "Checking";
        EXPECT_EQ(field->text(), formatted(large ? 17324290.81 : 5));
        EXPECT_TRUE(fits()) << "the whole figure fits its field";
        if (!usualSize)
            usualSize = field->font().pointSizeF();
        else if (large)
            EXPECT_LT(field->font().pointSizeF(), usualSize);
        else
            EXPECT_EQ(field->font().pointSizeF(), usualSize) << "a figure that fits keeps the usual size";
    }
}

} // namespace
