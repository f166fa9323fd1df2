// The reset check: which typed responses fit a challenge, and that nothing fits without a key.

#include "store/document/TLMPasswordResetScheme.h"

#include "platform/QVUserDefaults.h"

#include <gtest/gtest.h>

namespace {

// The response is computed from a key passed in directly, while fits() takes only the typed text
// and the challenge, so the stored preference is what changes its answer. The test takes that
// preference through three states: absent, unreadable, then the matching key.
TEST(TLMPasswordResetScheme, OnlyTheResponseToThisChallengeFits)
{
    const QByteArray key = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const QString challenge = TLMPasswordResetScheme::challenge(QStringLiteral("ABCD-1234"), 20260131);
    EXPECT_EQ(challenge, "1-1-ABCD-1234-20260131");
    const QString response = TLMPasswordResetScheme::response(challenge, key);
    ASSERT_EQ(response.size(), 40);

    // Removed first, so that a key left in the preferences cannot decide the result. The response
    // is the right one here, yet it must be refused.
    QVUserDefaults::removeObject(QStringLiteral("passwordResetKey"));
    EXPECT_FALSE(TLMPasswordResetScheme::isAvailable());
    EXPECT_FALSE(TLMPasswordResetScheme::fits(response, challenge)) << "no key, no reset";
    QVUserDefaults::setObject(QStringLiteral("passwordResetKey"), QStringLiteral("not hex"));
    EXPECT_FALSE(TLMPasswordResetScheme::isAvailable()) << "a key that does not read is none";

    QVUserDefaults::setObject(QStringLiteral("passwordResetKey"), QString::fromLatin1(key.toHex()));
    ASSERT_TRUE(TLMPasswordResetScheme::isAvailable());
    // Case and surrounding white space are forgiven, but nothing inside the 40 digits is: the
    // split row has 20 digits, a space and 20 more, 41 characters in all.
    const struct
    {
        const char *name;
        QString typed;
        bool fits;
    } cases[] = {
        {"as sent", response, true},
        {"upper case, spaces and a line end around it", "  " + response.toUpper() + " \r\n", true},
        {"another day's", TLMPasswordResetScheme::response("1-1-ABCD-1234-20260201", key), false},
        {"another document's", TLMPasswordResetScheme::response("1-1-ABCD-1235-20260131", key), false},
        {"one digit short", response.left(39), false},
        {"a space inside", response.left(20) + " " + response.mid(20), false},
        {"not hexadecimal", QString(40, QLatin1Char('g')), false},
        {"empty", QString(), false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(TLMPasswordResetScheme::fits(row.typed, challenge), row.fits) << row.name;
    // Preferences outlive the test body, so the key is taken out again for whatever runs next.
    QVUserDefaults::removeObject(QStringLiteral("passwordResetKey"));
}

} // namespace
