// Bringing a preferences file of an older version up to the current format. Each step applies to
// the versions below the one that introduced its change; a file runs every step from the first
// that applies to it down to the last, and a file without a version runs them all.

#include "model/preferences/TLMPreferences.h"

#include "foundation/identifiers/QVKitNames.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/numbers/QVCheckedNumbers.h"
#include "platform/QVPropertyListValue.h"

#include <QStringList>

namespace {

const QString kAccountPreferences = QStringLiteral("accountPreferences");

bool isArray(const QVariant &value)
{
    return QVPropertyListKindOf(value) == QVPropertyListKind::Array;
}

bool isDictionary(const QVariant &value)
{
    return QVPropertyListKindOf(value) == QVPropertyListKind::Dictionary;
}

// Before version 2 each account's tables kept a filter of their own, which nothing reads any more.
void removeSelectedFilterDictionaries(QVariantMap &dictionary)
{
    if (!isArray(dictionary.value(kAccountPreferences)))
        return;
    QVariantList accounts = dictionary.value(kAccountPreferences).toList();
    for (QVariant &account : accounts) {
        if (!isDictionary(account))
            continue;
        QVariantMap accountMap = account.toMap();
        if (!isArray(accountMap.value(QStringLiteral("tables"))))
            continue;
        QVariantList tables = accountMap.value(QStringLiteral("tables")).toList();
        for (QVariant &table : tables) {
            if (!isDictionary(table))
                continue;
            QVariantMap tableMap = table.toMap();
            tableMap.remove(QStringLiteral("selectedFilterDictionary"));
            table = tableMap;
        }
        accountMap.insert(QStringLiteral("tables"), tables);
        account = accountMap;
    }
    dictionary.insert(kAccountPreferences, accounts);
}

// Up to version 2 a colour was four numbers under keys of its own ("debitColor_Red" ...).
void convertComponentColor(const QVariantMap &given, QVariantMap &dictionary, const QString &prefix,
                           const QString &key)
{
    const QStringList names = {QStringLiteral("_Red"), QStringLiteral("_Green"), QStringLiteral("_Blue"),
                               QStringLiteral("_Alpha")};
    double components[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto found = given.constFind(prefix + names[i]);
        if (found == given.constEnd())
            return;
        components[i] = double(found->toFloat());
    }
    dictionary.insert(
        key, QVRGBAColor{components[0], components[1], components[2], components[3]}.asCalibratedRGBString());
}

// Up to version 4 the per-account view settings lived in the preferences; they are kept for the
// first document to load, which takes them over.
void keepAccountPreferencesForTheDocument(const QVariantMap &dictionary)
{
    QVariantMap update;
    if (isArray(dictionary.value(kAccountPreferences))) {
        QVariantList accounts = dictionary.value(kAccountPreferences).toList();
        const auto allAccounts = dictionary.constFind(QStringLiteral("allAccountsPreferences"));
        if (allAccounts != dictionary.constEnd() && isDictionary(*allAccounts)) {
            QVariantMap allAccountsMap = allAccounts->toMap();
            allAccountsMap.insert(QStringLiteral("account"), QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, 0)));
            accounts.append(allAccountsMap);
        }
        update.insert(kAccountPreferences, accounts);
    }
    for (const QString &key :
         {QStringLiteral("selectedAccountNumber"), QStringLiteral("selectedSubAccountIndex")}) {
        if (dictionary.contains(key))
            update.insert(key, dictionary.value(key));
    }
    TLMPreferences::updateData().insert(QStringLiteral("2.5"), update);
}

} // namespace

QVariantMap &TLMPreferences::updateData()
{
    static QVariantMap data;
    return data;
}

QVariantMap TLMPreferences::updatePreferencesDictionary(const QVariantMap &given)
{
    QVariantMap dictionary = given;
    const auto found = given.constFind(QStringLiteral("version"));
    const int version =
        found == given.constEnd() ? -1 : QVIntegerFromNumber<int>(*found, 0, "preferences version");

    if (version == -1)
        dictionary.insert(QStringLiteral("dateFormat"), 0);
    if (version < 2)
        removeSelectedFilterDictionaries(dictionary);
    if (version <= 2) {
        convertComponentColor(given, dictionary, QStringLiteral("debitColor"), QStringLiteral("debitsColor"));
        convertComponentColor(given, dictionary, QStringLiteral("depositColor"),
                              QStringLiteral("depositsColor"));
    }
    if (version <= 4)
        keepAccountPreferencesForTheDocument(dictionary);
    if (version <= 5) {
        dictionary.insert(QStringLiteral("accountsDrawerEdge"),
                          given.value(QStringLiteral("accountsDrawerPreferredEdge"), 2));
        dictionary.insert(QStringLiteral("uniqueID"), QVCreateUUIDString());
        const auto live = given.constFind(QStringLiteral("liveUpdatingFilters"));
        if (live != given.constEnd()) {
            dictionary.insert(QStringLiteral("filterBehaviorAfterChangingEntries"), live->toBool() ? 0 : 2);
            dictionary.remove(QStringLiteral("liveUpdatingFilters"));
        }
    }
    if (version <= 6) {
        const auto showAll = given.constFind(QStringLiteral("showAllItemsInEntryDetailMenus"));
        if (showAll != given.constEnd()) {
            dictionary.insert(QStringLiteral("showMatchingItemsInEntryDetailMenus"), !showAll->toBool());
            dictionary.remove(QStringLiteral("showAllItemsInEntryDetailMenus"));
        }
    }
    dictionary.insert(QStringLiteral("version"), currentVersion);
    return dictionary;
}
