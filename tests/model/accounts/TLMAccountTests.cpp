/*
 * Checks the account record on its own, without a document or database: the defaults of a new
 * account, what the setters store when given nothing, rounding of balances, and the lookup of
 * entry types. A fixed clock makes the default dates predictable. The tests read values through
 * the public accessors, and those on resetting first store a different value where the default
 * would otherwise hide a setter that does nothing.
 */
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"

#include "support/TestClock.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// 2 January 2001, 00:00 UTC: 1 January in New York, where the tests run.
const QDateTime kAccountNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
// Dates are whole numbers of the form yyyymmdd in local time. New York is five hours behind UTC in
// January, so the clock shows 19:00 on the 1st, and code that took the UTC date would give
// 20010102.
constexpr int32_t kAccountToday = 20010101;

// The SHA-1 digest of no bytes.
const QByteArray kEmptyDigest = QByteArray::fromHex("da39a3ee5e6b4b0d3255bfef95601890afd80709");

class AccountRecord : public ::testing::Test
{
protected:
    // A fixture member, so the clock is fixed before a test body creates its first account.
    TestClock clock{kAccountNow};
};

TEST_F(AccountRecord, ANewAccountHoldsTheDefaults)
{
    const TLMAccount account;
    EXPECT_EQ(account.idee().creator, QVUIIDNullCreator);
    EXPECT_EQ(account.version(), 28);
    EXPECT_EQ(account.name(), QStringLiteral("Account"));
    // An account without a password holds the digest of empty input, not an empty byte array.
    EXPECT_EQ(account.password(), kEmptyDigest);
    EXPECT_EQ(account.startingCheckNumber(), 1);
    EXPECT_TRUE(account.authenticated());
    // Seconds since 1 January 2001, 00:00 UTC: the clock stands exactly one day later. Unlike the
    // day numbers, this does not depend on the time zone.
    EXPECT_EQ(account.modifiedDate(), 86400.0);
    // Packs two values into one comparison: 1050 is style 1 with a count of 50.
    EXPECT_EQ(account.descriptionsStyle() * 1000 + account.descriptionsSomeSelectionCount(), 1050);
    EXPECT_EQ(account.toFromStyle() * 1000 + account.toFromSomeSelectionCount(), 1050);

    // The register and the reconcile view have separate filter fields with the same defaults, so
    // both are copied into one shape and checked by one loop.
    struct QuickFilter
    {
        const char *name;
        int32_t type;
        QString data;
        int32_t resolved, taxDeductible, reconciled, dates, start, end;
    };
    const QuickFilter filters[] = {
        {"register", account.entryFilterType(), account.entryFilterData(), account.entryResolvedFilterType(),
         account.entryTaxDeductibleFilterType(), account.entryReconciledFilterType(),
         account.entryDateFilterType(), account.entryDateFilterStartDate(), account.entryDateFilterEndDate()},
        {"reconcile", account.reconcileFilterType(), account.reconcileFilterData(),
         account.reconcileResolvedFilterType(), account.reconcileTaxDeductibleFilterType(),
         account.reconcileReconciledFilterType(), account.reconcileDateFilterType(),
         account.reconcileDateFilterStartDate(), account.reconcileDateFilterEndDate()},
    };
    for (const QuickFilter &f : filters) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.type, 0);
        EXPECT_EQ(f.data, QStringLiteral(""));
        // The comparison above also holds for a null string, so this is checked separately.
        EXPECT_FALSE(f.data.isNull());
        EXPECT_EQ(QList<int32_t>({f.resolved, f.taxDeductible, f.reconciled, f.dates, f.start, f.end}),
                  QList<int32_t>({82, 92, 102, 60, kAccountToday, kAccountToday}));
    }

    const auto currency = account.currency();
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->code(), QStringLiteral("USD"));
    EXPECT_EQ(currency->description(), QStringLiteral("US Dollar"));
    EXPECT_EQ(currency->symbol(), QStringLiteral("$"));
    EXPECT_TRUE(currency->symbolPrecedesAmounts());
    EXPECT_EQ(currency->rate(), 1.0);
    EXPECT_EQ(currency->lastUpdate(), kAccountToday);

    // A PNG file starts with the byte 0x89 and the letters PNG. The hex escape ends at P, which is
    // not a hex digit.
    EXPECT_TRUE(account.icon().startsWith("\x89PNG"));
    EXPECT_TRUE(account.highResolutionIcon().startsWith("\x89PNG"));
    // The high resolution icon has to be an image of its own, not the same bytes again.
    EXPECT_NE(account.icon(), account.highResolutionIcon());
    EXPECT_EQ(account.QIFImportEncoding(), 4u);
    EXPECT_EQ(account.textImportEncoding(), 4u);
    EXPECT_EQ(account.textExportEncoding(), 4u);
    EXPECT_EQ(account.textExportExportType(), -5);
    EXPECT_EQ(account.textImportDataLayout(), QList<int>({0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // The values follow the order of the getters: five for OFX, then three for QIF.
    EXPECT_EQ(QList<int32_t>(
                  {account.OFXImport_SwapOptions_Name(), account.OFXImport_SwapOptions_Payee(),
                   account.OFXImport_SwapOptions_Memo(), account.OFXImport_SwapOptions_TransactionType(),
                   account.OFXImport_SwapOptions_ReferenceNumber(), account.QIFImport_SwapOptions_ToFrom(),
                   account.QIFImport_SwapOptions_Category(), account.QIFImport_SwapOptions_Description()}),
              QList<int32_t>({2, 1, 4, 3, 5, 1, 0, 2}));
    EXPECT_TRUE(account.OFXImport_FindDuplicates() && account.QIFImport_FindDuplicates() &&
                account.textImportFindDuplicates() && account.QIFImportSplitLineItems());
    EXPECT_EQ(account.lastFromAccount().creator, QVUIIDNullCreator);
    EXPECT_EQ(account.lastToAccount().creator, QVUIIDNullCreator);
    EXPECT_EQ(account.lastEntryDate(), kAccountToday);
    EXPECT_EQ(account.lastCheckNumber(), -1);
    EXPECT_EQ(account.reconciledDate(), 0);
    EXPECT_EQ(account.checkPrintingTemplateID(), QStringLiteral(""));
    EXPECT_EQ(account.selectedSummary(), nullptr);
    EXPECT_TRUE(account.types().isEmpty() && account.inactiveTypes().isEmpty());
    // The address appears in decimal, since quintptr is formatted as a plain number.
    EXPECT_EQ(account.description(),
              QStringLiteral("<TLMAccount: %1, name: Account>").arg(quintptr(&account)));
}

// The import separators are the user's own, whatever the locale.
TEST_F(AccountRecord, ImportSeparatorsComeFromTheLocale)
{
    // The default locale is shared by the whole process, so it is saved here and put back before
    // the first expectation.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Created while German is the default and read after the switch back, which shows that the
    // separators are taken at construction and not looked up on each read.
    const TLMAccount account;
    QLocale::setDefault(previous);
    EXPECT_EQ(account.QIFImportDecimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(account.QIFImportThousandsSeparator(), QStringLiteral("."));
    EXPECT_EQ(account.textImportDecimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(account.textImportThousandsSeparator(), QStringLiteral("."));
    // Created under the restored locale, which is expected to use a point for decimals and a comma
    // for thousands.
    const TLMAccount american;
    EXPECT_EQ(american.QIFImportDecimalSeparator() + american.QIFImportThousandsSeparator(),
              QStringLiteral(".,"));
}

TEST_F(AccountRecord, SettingNothingStoresTheDefault)
{
    TLMAccount account;
    // A null name becomes empty text; it does not bring back the default name Account.
    account.setName(QString());
    account.setEntryFilterData(QString());
    account.setReconcileFilterData(QString());
    account.setCheckPrintingTemplateID(QString());
    for (const QString &text : {account.name(), account.entryFilterData(), account.reconcileFilterData(),
                                account.checkPrintingTemplateID()}) {
        EXPECT_EQ(text, QStringLiteral(""));
        EXPECT_FALSE(text.isNull());
    }
    // Stores a real digest first, 20 bytes as SHA-1 gives, so that the reset below has something
    // to replace.
    account.setPassword(TLMAccount::passwordDigest(QStringLiteral("secret")));
    EXPECT_EQ(account.password().size(), 20);
    // An empty value means no password and is turned into the digest of empty input.
    account.setPassword(QByteArray());
    EXPECT_EQ(account.password(), kEmptyDigest);

    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    account.setCurrency(euro);
    EXPECT_EQ(account.currency(), euro);
    // Null does not leave the account without a currency: it gets the US dollar again, with a rate
    // of 1 and today's date.
    account.setCurrency(nullptr);
    EXPECT_EQ(account.currency()->code(), QStringLiteral("USD"));
    EXPECT_EQ(account.currency()->rate(), 1.0);
    EXPECT_EQ(account.currency()->lastUpdate(), kAccountToday);

    account.setTextImportDataLayout({3, 1});
    EXPECT_EQ(account.textImportDataLayout(), QList<int>({3, 1}));
    // An empty layout restores the ten default columns, while a short one such as {3, 1} is kept
    // as it is.
    account.setTextImportDataLayout({});
    EXPECT_EQ(account.textImportDataLayout(), QList<int>({0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));

    // 10.125 and -2.625 are exact in binary, so both are true ties. They round away from zero, to
    // 10.13 and -2.63; rounding half to even would give 10.12 and -2.62.
    account.setStartingBalance(10.125);
    EXPECT_EQ(account.startingBalance(), 10.13);
    account.setReconciledBalance(-2.625);
    EXPECT_EQ(account.reconciledBalance(), -2.63);
}

// Builds types that share one creator, so the number alone identifies them, while names may
// repeat.
std::shared_ptr<TLMAccountEntryType> makeAccountType(int number, const char *name, bool deposit)
{
    auto type = std::make_shared<TLMAccountEntryType>();
    type->setIdee(QVUIIDMake(7, number));
    type->setName(QString::fromLatin1(name));
    type->setIsDeposit(deposit);
    return type;
}

TEST_F(AccountRecord, TypesAreFoundByIdentifierAmongActiveOnesAndByExactName)
{
    TLMAccount account;
    const auto check = makeAccountType(1, "Check", false);
    const auto atm = makeAccountType(2, "ATM", false);
    // Has the same name as the debit type above, so a lookup by name must also respect the
    // direction.
    const auto depositATM = makeAccountType(3, "ATM", true);
    const auto old = makeAccountType(4, "Old", false);
    const auto salary = makeAccountType(5, "Salary", true);
    account.setTypes({check, atm, depositATM, old, salary});
    account.setDefaultDebitType(check);
    account.setDefaultDepositType(salary);

    // Deactivating a type that is a default clears that default; the debit default, a different
    // type, is untouched.
    account.deactivateType(salary);
    EXPECT_EQ(account.defaultDepositType(), nullptr);
    EXPECT_EQ(account.defaultDebitType(), check);
    account.deactivateType(old);
    account.deactivateType(nullptr);
    // Inactive types are listed in the order of deactivation, and the null has added nothing.
    EXPECT_EQ(account.inactiveTypes(), TLMAccountEntryTypeList({salary, old}));

    EXPECT_EQ(account.typeWithIdee(QVUIIDMake(7, 2)), atm.get());
    // Type 4 still exists but is inactive, and the lookup by identifier searches active types
    // alone.
    EXPECT_EQ(account.typeWithIdee(QVUIIDMake(7, 4)), nullptr);
    // An identifier with the null creator matches nothing, whatever its number.
    EXPECT_EQ(account.typeWithIdee(QVUIIDMake(QVUIIDNullCreator, 1)), nullptr);

    struct Case
    {
        const char *name;
        bool deposit;
        std::shared_ptr<TLMAccountEntryType> expected;
    };
    // The rows cover letter case (check is not Check), the two ATM types told apart by direction,
    // and inactive types, which are still found by name. Salary as a debit finds nothing because
    // it is a deposit type.
    const Case cases[] = {
        {"Check", false, check},    {"check", false, nullptr}, {"ATM", false, atm},
        {"ATM", true, depositATM},  {"Old", false, old},       {"Salary", true, salary},
        {"Salary", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.deposit ? " deposit" : " debit"));
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(c.deposit ? account.depositEntryTypeForName(name) : account.debitEntryTypeForName(name),
                  c.expected);
    }
    // An active type wins over an inactive one of the same name.
    const auto newCheck = makeAccountType(6, "Old", false);
    // types() no longer holds the two deactivated ones, so the new list is check, atm, depositATM
    // and newCheck.
    account.setTypes(account.types() + TLMAccountEntryTypeList{newCheck});
    EXPECT_EQ(account.debitEntryTypeForName(QStringLiteral("Old")), newCheck);

    // Both lists are drawn from the active types, so the inactive Old and Salary are absent.
    EXPECT_EQ(account.debitTypes(), TLMAccountEntryTypeList({check, atm, newCheck}));
    EXPECT_EQ(account.depositTypes(), TLMAccountEntryTypeList({depositATM}));
}

} // namespace
