// Check addresses and check payees in memory: defaults and nil rules, dictionary forms, the sort
// orders and the document's lookups.
#include "model/checks/TLMCheckAddress.h"
#include "model/checks/TLMCheckTo.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QVUIIDAdditions;

namespace {

// Checks both record types without a database: what a new or partly filled record answers, what
// survives the trip through a dictionary, how the comparators order records and how a document
// finds them. This fixed time, given to a test clock before any record is made, turns the default
// modified date into a known number. The comparators are called directly and also through
// std::sort, where a negative answer puts the first record ahead.
const QDateTime kCheckAddressNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
// Modified dates count seconds from the start of 2001 in UTC; midnight of 2 January is one day
// later, 24 * 3600 = 86400.
constexpr double kNowSeconds = 86400;

std::shared_ptr<TLMCheckAddress> makeAddress(const QString &to, const QString &address, int creator,
                                             int number)
{
    return std::make_shared<TLMCheckAddress>(
        QVariantMap{{"to", to}, {"address", address}, {"idee", dataWithUIID(QVUIIDMake(creator, number))}});
}

TEST(TLMCheckAddress, DefaultsNilRulesAndDictionaryForm)
{
    // Has to come before `fresh`, whose modified date is taken from the clock when it is made.
    TestClock clock(kCheckAddressNow);
    const TLMCheckAddress fresh;
    EXPECT_TRUE(QVUIIDIsNull(fresh.idee()));
    EXPECT_EQ(fresh.address(), "Somewhere");
    EXPECT_EQ(fresh.to(), "Someone");
    EXPECT_EQ(fresh.modifiedDate(), kNowSeconds);

    // Leaves out "address", so that text falls back to its default while the given payee stays.
    TLMCheckAddress address(QVariantMap{{"to", "Landlord"}, {"idee", dataWithUIID(QVUIIDMake(3, 4))}});
    EXPECT_EQ(address.address(), "Somewhere");
    EXPECT_EQ(address.to(), "Landlord");
    address.setAddress("1 Main St\nSpringfield");
    address.setModifiedDate(12.5);
    const auto copy = address.copy();
    EXPECT_EQ(copy->asDictionary(), address.asDictionary());
    EXPECT_EQ(copy->idee(), QVUIIDMake(3, 4));
    EXPECT_EQ(copy->address(), "1 Main St\nSpringfield");
    EXPECT_EQ(copy->modifiedDate(), 12.5);

    // A null QString brings the default back, whereas the empty but non-null text set further down
    // is kept as it is.
    address.setAddress(QString());
    address.setTo(QString());
    EXPECT_EQ(address.address(), "Somewhere");
    EXPECT_EQ(address.to(), "Someone");
    // A key that is present with an invalid value counts the same as a key left out.
    EXPECT_EQ(TLMCheckAddress(QVariantMap{{"to", QVariant()}}).to(), "Someone");
    address.setAddress("");
    EXPECT_EQ(address.address(), "");
}

TEST(TLMCheckTo, DefaultsNilRulesAndDictionaryForm)
{
    TestClock clock(kCheckAddressNow);
    TLMCheckTo fresh;
    EXPECT_EQ(fresh.to(), "Someone");
    EXPECT_TRUE(QVUIIDIsNull(fresh.lastCheckAddress()));
    EXPECT_EQ(fresh.modifiedDate(), kNowSeconds);

    TLMCheckTo payee(
        QVariantMap{{"to", "Electric Co"}, {"lastCheckAddress", dataWithUIID(QVUIIDMake(1, 80))}});
    payee.setModifiedDate(3.0);
    // Payees are copied here by way of their dictionary, so a field missing from it would be lost
    // in the copy.
    const TLMCheckTo copy(payee.asDictionary());
    EXPECT_EQ(copy.asDictionary(), payee.asDictionary());
    EXPECT_EQ(copy.lastCheckAddress(), QVUIIDMake(1, 80));
    payee.setTo(QString());
    EXPECT_EQ(payee.to(), "Someone");
    // Replaces the 3.0 set above with the clock's time.
    payee.updateModifiedDate();
    EXPECT_EQ(payee.modifiedDate(), kNowSeconds);
}

// Each comparator sorts a shuffled list into the expected order, named "payee/address/creator-number".
TEST(TLMCheckAddress, SortOrders)
{
    // The records are made to tie: "2 Elm" and "9 Oak" each occur twice, and the payees differ
    // only in letter case. "10 Oak" beside "9 Oak" shows that digits count as numbers, since
    // character by character "10" would come first.
    const TLMCheckAddressList addresses = {
        makeAddress("B", "2 Elm", 0, 5), makeAddress("a", "9 Oak", 1, 1), makeAddress("A", "10 Oak", 0, 7),
        makeAddress("A", "9 Oak", 0, 9), makeAddress("b", "2 Elm", 0, 2),
    };
    using Comparator = int (TLMCheckAddress::*)(const TLMCheckAddress &) const;
    struct Case
    {
        const char *name;
        Comparator comparator;
        const char *order;
    };
    // Equal texts fall back to the identifier, and the reversed orders turn only the texts round:
    // "b/2 Elm/0-2" stands before "B/2 Elm/0-5" in all six.
    const Case cases[] = {
        {"address", &TLMCheckAddress::addressIsGreaterThan,
         "b/2 Elm/0-2 B/2 Elm/0-5 A/9 Oak/0-9 a/9 Oak/1-1 A/10 Oak/0-7"},
        {"address reversed", &TLMCheckAddress::addressIsGreaterThan_Reversed,
         "A/10 Oak/0-7 A/9 Oak/0-9 a/9 Oak/1-1 b/2 Elm/0-2 B/2 Elm/0-5"},
        {"payee", &TLMCheckAddress::toIsGreaterThan,
         "A/10 Oak/0-7 A/9 Oak/0-9 a/9 Oak/1-1 b/2 Elm/0-2 B/2 Elm/0-5"},
        {"payee reversed", &TLMCheckAddress::toIsGreaterThan_Reversed,
         "b/2 Elm/0-2 B/2 Elm/0-5 A/10 Oak/0-7 A/9 Oak/0-9 a/9 Oak/1-1"},
        {"payee and address", &TLMCheckAddress::toPrimaryAddressSecondaryIsGreaterThan,
         "A/9 Oak/0-9 a/9 Oak/1-1 A/10 Oak/0-7 b/2 Elm/0-2 B/2 Elm/0-5"},
        {"payee and address reversed", &TLMCheckAddress::toPrimaryAddressSecondaryIsGreaterThan_Reversed,
         "b/2 Elm/0-2 B/2 Elm/0-5 A/10 Oak/0-7 A/9 Oak/0-9 a/9 Oak/1-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rotation 2, for example, sorts items 2, 3, 4, 0, 1. std::sort does not keep the order of
        // equal items, so one result from all five starts shows that the comparator leaves no tie
        // open.
        for (int rotation = 0; rotation < addresses.size(); ++rotation) {
            TLMCheckAddressList sorted = addresses.mid(rotation) + addresses.first(rotation);
            // std::sort wants a strict "comes before", so only a negative answer counts; accepting
            // 0 as well would break its rules for a record compared with itself.
            std::sort(sorted.begin(), sorted.end(),
                      [&](const auto &a, const auto &b) { return ((*a).*c.comparator)(*b) < 0; });
            QStringList names;
            for (const auto &address : sorted)
                names << address->to() + "/" + address->address() + "/" + stringFromUIID(address->idee());
            EXPECT_EQ(names.join(' '), c.order);
        }
    }
    // Same payee and identifier, and an address that differs only in case, so nothing is left to
    // separate the two.
    EXPECT_EQ(addresses[1]->toPrimaryAddressSecondaryIsGreaterThan(*makeAddress("a", "9 oak", 1, 1)), 0);
}

TEST(TLMCheckTo, NamesCompareInDisplayOrder)
{
    const auto payee = [](const char *name) { return TLMCheckTo(QVariantMap{{"to", name}}); };
    // Nine comes before ten although the character '9' is greater than '1', and the capital B
    // makes no difference.
    EXPECT_EQ(payee("Box 9").toIsGreaterThan(payee("box 10")), -1);
    EXPECT_EQ(payee("Box 9").toIsGreaterThan_Reversed(payee("box 10")), 1);
    EXPECT_EQ(payee("B").toIsGreaterThan(payee("A")), 1);
    EXPECT_EQ(payee("B").toIsGreaterThan_Reversed(payee("A")), -1);
    // Payees have no identifier to fall back on, so names differing only in case compare as equal
    // in both directions.
    EXPECT_EQ(payee("someone").toIsGreaterThan(payee("Someone")), 0);
    EXPECT_EQ(payee("someone").toIsGreaterThan_Reversed(payee("Someone")), 0);
}

TEST(TLMCheckAddress, TheDocumentFindsAddressesAndPayees)
{
    TestAccountsDocument document;
    const auto first = makeAddress("Landlord", "1 Main St", 0, 1);
    const auto other = makeAddress("Grocer", "2 Elm", 0, 2);
    const auto second = makeAddress("LANDLORD", "3 Oak", 0, 3);
    document.checkAddresses() = {first, other, second};
    // Shared pointers compare by address, so the document must hand back the very object it holds,
    // not an equal copy.
    EXPECT_EQ(document.checkAddressWithIdee(QVUIIDMake(0, 2)), other);
    // Swaps the creator and number of the stored 0-2, which a lookup mixing up the two would find.
    EXPECT_EQ(document.checkAddressWithIdee(QVUIIDMake(2, 0)), nullptr);
    // Letter case is ignored and the list order is kept; the next check shows that the start of a
    // name is not enough.
    EXPECT_EQ(document.checkAddressesWithTo("landlord"), TLMCheckAddressList({first, second}));
    EXPECT_TRUE(document.checkAddressesWithTo("Land").isEmpty());

    const auto grocer = std::make_shared<TLMCheckTo>(QVariantMap{{"to", "Grocer"}});
    const auto grocerAgain = std::make_shared<TLMCheckTo>(QVariantMap{{"to", "grocer"}});
    // Two payees with the same name apart from case: the one earlier in the list is the answer.
    document.checkTos() = {grocer, grocerAgain};
    EXPECT_EQ(document.checkToWithTo("GROCER"), grocer);
    EXPECT_EQ(document.checkToWithTo("Grocer%"), nullptr);
}

} // namespace
