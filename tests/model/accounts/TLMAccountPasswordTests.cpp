/*
 * Pins how an account's password digest, its locked state and the text typed at the prompt work
 * together. Each case puts a fresh account into a known state, calls authenticate, and then checks
 * both the answer and the state left behind. The digest tests fix the stored form byte for byte,
 * and hasPassword is checked against the digest of empty text, which counts as having no password.
 */
#include "model/accounts/TLMAccount.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

TEST(AccountPassword, AuthenticateAnswersWhetherTheAccountIsUnlockedAfterwards)
{
    // A null QString and an empty one are different inputs here. With a password set, null locks
    // an unlocked account, while empty text is just a wrong password.
    const QByteArray secret = TLMAccount::passwordDigest(QStringLiteral("secret"));
    struct Case
    {
        const char *name;
        QByteArray digest; // null: the account has no password
        bool unlockedBefore;
        QString typed;
        bool answer, unlockedAfter;
    };
    const Case cases[] = {
        {"no password, nil", {}, true, QString(), true, true},
        {"no password, any text", {}, true, QStringLiteral("guess"), true, true},
        {"no password but locked, nil", {}, false, QString(), true, true},
        {"locked, wrong password", secret, false, QStringLiteral("guess"), false, false},
        {"locked, empty text", secret, false, QStringLiteral(""), false, false},
        {"locked, letter case differs", secret, false, QStringLiteral("Secret"), false, false},
        {"locked, right password", secret, false, QStringLiteral("secret"), true, true},
        {"unlocked, wrong password", secret, true, QStringLiteral("guess"), true, true},
        {"unlocked, nil locks it", secret, true, QString(), false, false},
        {"locked, nil", secret, false, QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccount account;
        account.setPassword(c.digest);
        // Set after the digest, so the case's starting state holds whatever setPassword did to it.
        account.setAuthenticated(c.unlockedBefore);
        EXPECT_EQ(account.authenticate(c.typed), c.answer);
        EXPECT_EQ(account.authenticated(), c.unlockedAfter);
    }
}

// The digest is SHA-1 of the text's UTF-8 bytes, so that a document keeps opening wherever it goes.
TEST(AccountPassword, TheDigestIsSHA1OfTheUTF8Text)
{
    const QString typed = QStringLiteral("p\u00e4ss w\u00f6rd \u20ac");
    TLMAccount account;
    account.setPassword(QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha1));
    account.setAuthenticated(false);
    // Same words without the umlauts: accents must count, not be folded away.
    EXPECT_FALSE(account.authenticate(QStringLiteral("pass word \u20ac")));
    EXPECT_TRUE(account.authenticate(typed));
    // Null text hashes as zero bytes, which gives the well-known SHA-1 of empty input.
    EXPECT_EQ(TLMAccount::passwordDigest(QString()).toHex(),
              QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

// The Lock command is offered for a protected account only; the menu asks without a digest of its own.
TEST(AccountPassword, HasPasswordWhenTheDigestIsNotThatOfTheEmptyText)
{
    const struct
    {
        const char *name;
        QByteArray digest;
        bool protectedAccount;
    } cases[] = {
        {"a new account", TLMAccount().password(), false},
        {"a null digest stores the empty text's", QByteArray(), false},
        {"the empty text's digest", TLMAccount::passwordDigest(QStringLiteral("")), false},
        {"a password", TLMAccount::passwordDigest(QStringLiteral("secret")), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccount account;
        account.setPassword(c.digest);
        EXPECT_EQ(account.hasPassword(), c.protectedAccount);
    }
}

} // namespace
