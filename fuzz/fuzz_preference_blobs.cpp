// A document keeps two blobs of settings: each account's preferences and the print settings, both
// keyed archives that any installation, older version or damaged copy may have written. Whatever
// the bytes, reading them gives settings or a refusal; every number read from them comes out in its
// field's range (or as its default), and settings read, stored and read again stay the same.
#include "FuzzSupport.h"

#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPrintInfo.h"
#include "platform/QVPropertyList.h"

#include <tuple>

namespace {

namespace Keys = TLMAccountPreferencesKeys;

// Every value the program reads from an account's preferences when it opens, shows a register,
// reminds or prints checks.
void readEveryValue(TLMAccountPreferences &preferences)
{
    std::ignore = preferences.account();
    std::ignore = preferences.displayExpanded();
    std::ignore = preferences.lastCheckNumber();
    std::ignore = preferences.lastEntryDate();
    std::ignore = preferences.checkPrintingStartingCheckNumber();
    std::ignore = preferences.scheduleReminderIntervalStyle();
    fuzzCheck(preferences.scheduleReminderLastReminderDate().isValid(), "the last reminder is a date");
    for (const QVariant &table : preferences.objectForKey(Keys::tables).toList()) {
        const QString identifier = table.toMap().value(Keys::identifier).toString();
        fuzzCheck(preferences.selectedRowForTableIdentifier(identifier) >= -1,
                  "a selected row is a row or none");
        fuzzCheck(preferences.selectedEntryIndexForTableIdentifier(identifier) >= 0,
                  "a selected entry index is an index");
        std::ignore = preferences.selectedColumnIdentifierForTableIdentifier(identifier);
        std::ignore = preferences.sortDescendingForTableIdentifier(identifier);
        std::ignore = preferences.selectedIdeesForTableIdentifier(identifier);
        for (const QVariant &column : preferences.columnsForTableIdentifier(identifier))
            std::ignore = preferences.columnWithIdentifier(column.toMap().value(Keys::identifier).toString(),
                                                           identifier);
    }
}

void readAccountPreferences(const QByteArray &bytes)
{
    const std::shared_ptr<TLMAccountPreferences> preferences =
        TLMAccountPreferences::accountPreferencesWithArchivedData(bytes);
    if (!preferences)
        return;
    const QByteArray stored = preferences->archivedData();
    fuzzCheck(!stored.isEmpty(), "preferences read are stored again");
    const std::shared_ptr<TLMAccountPreferences> again =
        TLMAccountPreferences::accountPreferencesWithArchivedData(stored);
    fuzzCheck(again != nullptr, "stored preferences read back");
    // Compared in their binary property-list form, which also tells NaN from NaN.
    fuzzCheck(QVPropertyListBinaryData(again->asDictionary()) ==
                  QVPropertyListBinaryData(preferences->asDictionary()),
              "preferences read, stored and read again stay the same");
    readEveryValue(*preferences);
}

void readPrintInfo(const QByteArray &bytes)
{
    QString error;
    const QVariantMap printInfo = QVPrintInfo::printInfoWithArchivedData(bytes, &error);
    if (printInfo.isEmpty()) {
        fuzzCheck(bytes.isEmpty() || !error.isEmpty() ||
                      QVKeyedArchiveObjectWithData(bytes).toMap().isEmpty(),
                  "refused print settings say why");
        return;
    }
    const QByteArray stored = QVKeyedArchiveDataWithRootObject(printInfo, &error);
    fuzzCheck(!stored.isEmpty(), "print settings read are stored again");
    fuzzCheck(QVPropertyListBinaryData(QVPrintInfo::printInfoWithArchivedData(stored)) ==
                  QVPropertyListBinaryData(printInfo),
              "print settings stored read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    readAccountPreferences(bytes);
    readPrintInfo(bytes);
    return 0;
}
