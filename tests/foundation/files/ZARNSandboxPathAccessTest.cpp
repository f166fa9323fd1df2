// Asking for access to a path that cannot be read and written: the folder panel only when
// access(2) refuses, and the answer that access(2) gives after it.

#include "foundation/files/ZARNSandboxPathAccess.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Access(2) refuses the path (the tests run as root, to whom it grants everything) until the
// panel's answer, when the user's choice may grant it.
struct PanelCase
{
    const char *name;
    // Starting value of the flag the access hook reads; true makes the hook report EACCES for the
    // path.
    bool deniedBefore;
    // Index of the button pressed: 0 is "Allow", 1 is the cancel.
    qint64 answer;
    // Kept apart from the answer so that a case can press "Allow" and still be refused by the
    // access check.
    bool grantedByAnswer;
    bool expected;
    bool panelShown;
    // True only for the cancel: an "Allow" that changes nothing also ends in false, but logs no
    // denial.
    bool denialLogged;
};

class ZARNSandboxPathAccess : public ::testing::TestWithParam<PanelCase>
{
};

// A prompter whose answer can change the access state. It shares one flag with the access hook
// through the denied pointer, which must be set before a prompt arrives while grants is true.
struct ScriptedPanel : TestPrompter
{
    bool *denied = nullptr;
    bool grants = false;
    qint64 prompt(const QVPrompt &prompt) override
    {
        const qint64 answer = TestPrompter::prompt(prompt);
        // Cleared before the answer is returned, so the check made after the panel already sees
        // the new state.
        if (grants)
            *denied = false;
        return answer;
    }
};

TEST_P(ZARNSandboxPathAccess, AsksOnlyWhenRefusedAndAnswersWhatAccessSaysAfterwards)
{
    const PanelCase &c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.path();
    bool denied = c.deniedBefore;
    // The hook returns an errno value, with 0 for granted, and refuses this one path only. It
    // holds references to locals of this test, so it must be taken out before they go.
    QVFileManagerPrivate::setAccessHook(
        [&](const QString &checked, int) { return checked == path && denied ? EACCES : 0; });
    ScriptedPanel panel;
    panel.denied = &denied;
    panel.grants = c.grantedByAnswer;
    panel.answers = {c.answer};
    TestLogCapture log;

    EXPECT_EQ(ZARNConfirmSandboxPathAccess(path, QStringLiteral("Let the program in.")), c.expected);
    // Removed ahead of the ASSERT below, which returns from the test at once when it fails and
    // would leave the hook with dangling references.
    QVFileManagerPrivate::setAccessHook({});

    // Fatal on a mismatch, because the checks below index the first prompt.
    ASSERT_EQ(panel.asked.size(), c.panelShown ? 1 : 0);
    if (c.panelShown) {
        EXPECT_EQ(panel.asked[0].folderPanelPath, path);
        EXPECT_EQ(panel.asked[0].title, QStringLiteral("Allow Access"));
        EXPECT_EQ(panel.asked[0].message, QStringLiteral("Let the program in."));
        EXPECT_EQ(panel.asked[0].buttonTitles.value(0), QStringLiteral("Allow"));
    }
    EXPECT_EQ(log.contains(QStringLiteral("The user denied access to %1.").arg(path)), c.denialLogged);
}

// In "AllowedAndNowAccessible" the hook first gives EACCES, the panel answers 0 and clears the
// flag, and the next check gives 0, so the result is true. "AllowedButStillRefused" differs only
// in leaving the flag set, and so ends in false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZARNSandboxPathAccess,
    ::testing::Values(PanelCase{"AccessibleAtOnce", false, 0, false, true, false, false},
                      PanelCase{"AllowedAndNowAccessible", true, 0, true, true, true, false},
                      PanelCase{"AllowedButStillRefused", true, 0, false, false, true, false},
                      PanelCase{"Cancelled", true, 1, false, false, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZARNAliases, AnAliasIsThePathsOwnBytesAndNothingForWhatCannotBeOne)
{
    const QString accented = QStringLiteral("/home/ren\u00e9e/Comptes.tlaccounts");
    struct AliasCase
    {
        const char *name;
        QString path;
        bool kept;
    };
    // The two long paths sit on either side of the limit: a slash and ZARNAliasMaximumSize - 1
    // letters fill it exactly, and one letter more is refused.
    const AliasCase cases[] = {
        {"PlainPath", QStringLiteral("/home/pat/Household.tlaccounts"), true},
        {"AccentedPath", accented, true},
        {"EmptyPath", QString(), false},
        {"LongestPathKept", QLatin1Char('/') + QString(ZARNAliasMaximumSize - 1, QLatin1Char('a')), true},
        {"PathTooLong", QLatin1Char('/') + QString(ZARNAliasMaximumSize, QLatin1Char('a')), false},
    };
    for (const AliasCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray alias = ZARNAliasFromPath(c.path);
        EXPECT_EQ(alias.isEmpty(), !c.kept);
        EXPECT_EQ(ZARNPathFromAlias(alias), c.kept ? c.path : QString());
        EXPECT_EQ(ZARNURLFromAlias(alias), c.kept ? QUrl::fromLocalFile(c.path) : QUrl());
        // For a refused path an empty URL goes in, so those rows check that an empty URL gives an
        // empty alias.
        EXPECT_EQ(ZARNAliasFromURL(c.kept ? QUrl::fromLocalFile(c.path) : QUrl()), alias);
    }
    // The accented letter takes two bytes in UTF-8, so the alias is one byte longer than the path
    // has characters.
    EXPECT_EQ(ZARNAliasFromPath(accented), accented.toUtf8());
    EXPECT_TRUE(ZARNAliasFromURL(QUrl(QStringLiteral("https://www.quorvex.example/a"))).isEmpty());
    EXPECT_TRUE(ZARNPathFromAlias(QByteArray()).isNull()) << "a missing alias";
    // The limit holds on reading too: bytes that are too long give a null path, not a shortened
    // one.
    EXPECT_TRUE(ZARNPathFromAlias(QByteArray(ZARNAliasMaximumSize + 1, 'a')).isNull());
}

TEST(ZARNSandboxPathAccessPanel, OffersTheItemAtThePathAloneAndLogsACancelOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Household.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(path));
    // The refusal never lifts here, and the answer below is the cancel.
    QVFileManagerPrivate::setAccessHook(
        [&](const QString &checked, int) { return checked == path ? EACCES : 0; });
    TestPrompter panel;
    panel.answers = {1};
    TestLogCapture log;
    EXPECT_FALSE(ZARNConfirmSandboxPathAccess(path));
    QVFileManagerPrivate::setAccessHook({});
    ASSERT_EQ(panel.asked.size(), 1);
    EXPECT_TRUE(panel.asked[0].folderPanelOffersOnlyItsPath);
    // Counts the lines, where a contains check would also pass if the denial were logged twice.
    EXPECT_EQ(log.lines().count(QStringLiteral("The user denied access to %1.").arg(path)), 1);
}

} // namespace
