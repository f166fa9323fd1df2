/*
 * Checks the shared character sets in two ways: by address, because an accessor called twice has
 * to hand out the same object, and by membership, with characters on both sides of a set's border.
 */
#include "foundation/text/QVNSCharacterSetAdditions.h"

#include <QList>

#include <gtest/gtest.h>

using namespace QVNSCharacterSetAdditions;

TEST(QVNSCharacterSetAdditions, SetsAreMadeOnce)
{
    // Comparing addresses and not contents is what shows that the second call built nothing; two
    // equal copies would fail here.
    EXPECT_EQ(&decimalDigitCharacterSet(), &decimalDigitCharacterSet());
    EXPECT_EQ(&datePunctuationCharacterSet(), &datePunctuationCharacterSet());
    EXPECT_EQ(&nonDecimalDigitCharacterSet(), &nonDecimalDigitCharacterSet());
}

TEST(QVNSCharacterSetAdditions, OwnSetsHoldWhatTheyShould)
{
    const QVCharacterSet &nonDigits = nonDecimalDigitCharacterSet();
    EXPECT_TRUE(nonDigits.characterIsMember('a'));
    EXPECT_TRUE(nonDigits.characterIsMember('.'));
    EXPECT_FALSE(nonDigits.characterIsMember('7'));
    // Digits are not just the ASCII ones: a decimal digit of another script must stay out of the
    // non-digits too.
    EXPECT_FALSE(nonDigits.characterIsMember(U'\u0663')); // Arabic-Indic three

    EXPECT_TRUE(emptyCharacterSet().isEmpty());
    // A set without members has nothing to trim, so the blanks on both sides remain.
    EXPECT_EQ(emptyCharacterSet().trimming("  x  "), "  x  ");

    const QVCharacterSet &punctuation = datePunctuationCharacterSet();
    for (char32_t c : QString("/\\-.,*+^!@#$%&()_=[]{}|;:'\"<>`~ ").toUcs4())
        EXPECT_TRUE(punctuation.characterIsMember(c)) << char(c);
    EXPECT_FALSE(punctuation.characterIsMember('a'));
    EXPECT_FALSE(punctuation.characterIsMember('1'));

    EXPECT_TRUE(nonAlphanumericCharacterSet().characterIsMember('-'));
    EXPECT_FALSE(nonAlphanumericCharacterSet().characterIsMember(U'\u00E9'));
    EXPECT_TRUE(whitespaceAndNewlineCharacterSet().characterIsMember('\n'));
    EXPECT_FALSE(whitespaceCharacterSet().characterIsMember('\n'));
}
