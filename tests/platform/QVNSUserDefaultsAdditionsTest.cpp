// Copying a dictionary into the user defaults sets its keys and keeps the others.

#include "platform/QVNSUserDefaultsAdditions.h"
#include "platform/QVUserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Seeds two defaults, syncs a dictionary that overlaps one of them, and reads three keys back. A
// sync that replaced the whole store would lose "kept", and one that skipped existing keys would
// leave "changed" at 1.
TEST(UserDefaultsAdditions, SyncEntriesSetsKeysAndKeepsOthers)
{
    QVUserDefaults::setObject(QStringLiteral("kept"), QStringLiteral("old"));
    QVUserDefaults::setObject(QStringLiteral("changed"), 1);
    QVNSUserDefaultsAdditions::syncEntriesFromDictionary(
        {{QStringLiteral("changed"), 2}, {QStringLiteral("added"), QStringLiteral("x")}});
    EXPECT_EQ(QVUserDefaults::objectForKey(QStringLiteral("kept")).toString(), QStringLiteral("old"));
    EXPECT_EQ(QVUserDefaults::integerForKey(QStringLiteral("changed")), 2);
    EXPECT_EQ(QVUserDefaults::objectForKey(QStringLiteral("added")).toString(), QStringLiteral("x"));
}

} // namespace
