// The preferences as the file's dictionary: one table of keys in the file's order, each with its
// getter and setter and the check its value gets on reading, serves both directions.

#include "model/preferences/TLMPreferences.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVGeometry.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyList.h"
#include "platform/QVPropertyListValue.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

using P = TLMPreferences;

namespace {

// What reading does with a key that is absent or holds the wrong kind of value. Either way the
// default stays.
enum class Check {
    // Number keys under this check also take text, which numberAs parses leniently. Under every
    // other check a text does not count as a number, so giving a key a stricter check also stops
    // values such as "3" from being read for it.
    None,            // passed over silently
    Required,        // "No <key> defined for TLMPreferences.", "<key> is in wrong format for TLMPreferences."
    RequiredColor,   // "<key> not defined for TLMPreferences.", and the wrong-format line
    Format,          // the wrong-format line only
    FormatOfAccount, // the wrong-format line, naming TLMAccount
    Quiet,           // a number is required, silently
};

// Pointers to members must match the declared signature exactly, so an accessor fits the table
// only if its getter is const and returns by value.
template <typename T> using Getter = T (P::*)() const;
template <typename T> using Setter = void (P::*)(T);
// Setters of the larger types take a const reference, those of plain numbers take a copy. The two
// aliases exist because a pointer to one form does not convert to the other.
template <typename T> using RefSetter = void (P::*)(const T &);

// T picks the conversion in numberAs as well as the accessor types, so it decides the range a
// value is held to and whether fractions survive. One generic lambda in each visitor serves every
// T listed in Access.
template <typename T> struct NumberKey
{
    Getter<T> get;
    Setter<T> set;
};
// Text is handed to the setter as it was read, which is why reading first tests that XML can carry
// it.
struct StringKey
{
    Getter<QString> get;
    RefSetter<QString> set;
    // When true, a null text leaves the key out of the dictionary; an empty text that is not null
    // is still written. When false, a null text is written as an empty one.
    bool writtenOnlyWhenSet = false;
};
// The document's folder, kept with "~" or "!" for the home folder.
struct PathKey
{
    // Same members as StringKey, but a type of its own, so that std::visit can expand the path on
    // reading and shorten it on writing.
    Getter<QString> get;
    RefSetter<QString> set;
};
// Stored in the file as a calibrated RGB text, so reading asks for a string and not for data or an
// array.
struct ColorKey
{
    Getter<QVRGBAColor> get;
    // The setter takes an optional while the getter returns a plain colour, so this pair cannot
    // share one type parameter. Reading calls it only with a colour parsed from the file.
    RefSetter<std::optional<QVRGBAColor>> set;
};
// Stored as text through QVStringFromSize and read back with QVSizeFromString, so the two
// functions have to stay a matching pair.
struct SizeKey
{
    Getter<QSizeF> get;
    RefSetter<QSizeF> set;
};
// The map goes into the file directly as a nested dictionary, unlike DictionaryArchiveKey, which
// has the same members but wraps its map in an archive.
struct DictionaryKey
{
    Getter<QVariantMap> get;
    RefSetter<QVariantMap> set;
};
// Written only when set.
struct DataKey
{
    // Null means not set: the writer tests isNull, so data that is empty but not null still gets
    // its key.
    Getter<QByteArray> get;
    RefSetter<QByteArray> set;
};
// A keyed archive of the list's colour texts.
struct ColorListArchiveKey
{
    Getter<QList<QVRGBAColor>> get;
    RefSetter<QList<QVRGBAColor>> set;
};
// A keyed archive of the print settings dictionary.
struct DictionaryArchiveKey
{
    Getter<QVariantMap> get;
    RefSetter<QVariantMap> set;
};

using Access = std::variant<NumberKey<int>, NumberKey<bool>, NumberKey<float>, NumberKey<qint64>,
                            NumberKey<unsigned>, NumberKey<quint64>, StringKey, PathKey, ColorKey, SizeKey,
                            DictionaryKey, DataKey, ColorListArchiveKey, DictionaryArchiveKey>;

// One row of the table. The variant's type chooses how the value is converted in both directions,
// while the check affects reading only; asDictionary never looks at it.
struct Key
{
    // Serves as the lookup key on reading and the insertion key on writing. Changing it means that
    // values stored under the old name are no longer found and their defaults stay.
    QString name;
    Access access;
    // Rows that leave this out get None, so a missing or unsuitable value for them leaves no trace
    // in the log.
    Check check = Check::None;
};

// Shorthands for the table.
NumberKey<int> integer(Getter<int> get, Setter<int> set)
{
    return {get, set};
}
// Kept apart from integer because numberAs treats bool differently: any number other than zero is
// true, and texts starting with Y or T are true too.
NumberKey<bool> boolean(Getter<bool> get, Setter<bool> set)
{
    return {get, set};
}

// Every key of the file, in the order it is written.
const QList<Key> &keys()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    // Reading calls the setters in row order, which matters wherever one setter looks at what
    // another has stored. Names must be unique: with a duplicate, both setters would run on
    // reading and the later row would overwrite the earlier one's value on writing.
    static const QList<Key> table = {
        {QStringLiteral("version"), integer(&P::version, &P::setVersion)},
        {QStringLiteral("uniqueID"), StringKey{&P::uniqueID, &P::setUniqueID}},
        {QStringLiteral("backupInterval"), integer(&P::backupInterval, &P::setBackupInterval),
         Check::Required},
        {QStringLiteral("dateFormat"), integer(&P::dateFormat, &P::setDateFormat), Check::Required},
        {QStringLiteral("amountFormat"), integer(&P::amountFormat, &P::setAmountFormat)},
        {QStringLiteral("debitsColor"), ColorKey{&P::debitsColor, &P::setDebitsColor}, Check::RequiredColor},
        {QStringLiteral("depositsColor"), ColorKey{&P::depositsColor, &P::setDepositsColor},
         Check::RequiredColor},
        {QStringLiteral("useColorsForAccountBalancesAndTotals"),
         boolean(&P::useColorsForAccountBalancesAndTotals, &P::setUseColorsForAccountBalancesAndTotals)},
        {QStringLiteral("useColorsForAccountSummaryBalancesAndTotals"),
         boolean(&P::useColorsForAccountSummaryBalancesAndTotals,
                 &P::setUseColorsForAccountSummaryBalancesAndTotals)},
        {QStringLiteral("futureEntriesAlpha"),
         NumberKey<float>{&P::futureEntriesAlpha, &P::setFutureEntriesAlpha}, Check::RequiredColor},
        {QStringLiteral("entryFont"), StringKey{&P::entryFont, &P::setEntryFont}, Check::Format},
        {QStringLiteral("entryFontSize"), integer(&P::entryFontSize, &P::setEntryFontSize), Check::Format},
        {QStringLiteral("accountsFont"), StringKey{&P::accountsFont, &P::setAccountsFont}, Check::Format},
        {QStringLiteral("accountsFontSize"), integer(&P::accountsFontSize, &P::setAccountsFontSize),
         Check::Format},
        {QStringLiteral("otherListsFont"), StringKey{&P::otherListsFont, &P::setOtherListsFont},
         Check::Format},
        {QStringLiteral("otherListsFontSize"), integer(&P::otherListsFontSize, &P::setOtherListsFontSize),
         Check::Format},
        {QStringLiteral("showAccountsDrawer"), boolean(&P::showAccountsDrawer, &P::setShowAccountsDrawer),
         Check::Required},
        {QStringLiteral("accountsDrawerEdge"), integer(&P::accountsDrawerEdge, &P::setAccountsDrawerEdge),
         Check::Quiet},
        {QStringLiteral("accountsListBalanceMode"),
         integer(&P::accountsListBalanceMode, &P::setAccountsListBalanceMode), Check::Quiet},
        {QStringLiteral("saveFilterSettings"), boolean(&P::saveFilterSettings, &P::setSaveFilterSettings)},
        {QStringLiteral("filterBehaviorAfterChangingEntries"),
         integer(&P::filterBehaviorAfterChangingEntries, &P::setFilterBehaviorAfterChangingEntries)},
        {QStringLiteral("checkForUpdates"), boolean(&P::checkForUpdates, &P::setCheckForUpdates),
         Check::Format},
        {QStringLiteral("entryRemoveConfirm"), boolean(&P::entryRemoveConfirm, &P::setEntryRemoveConfirm),
         Check::Required},
        {QStringLiteral("italicizeFutureEntries"),
         boolean(&P::italicizeFutureEntries, &P::setItalicizeFutureEntries), Check::Required},
        {QStringLiteral("scheduleRemoveConfirm"),
         boolean(&P::scheduleRemoveConfirm, &P::setScheduleRemoveConfirm), Check::Required},
        {QStringLiteral("numberChecksAutomatically"),
         boolean(&P::numberChecksAutomatically, &P::setNumberChecksAutomatically), Check::Required},
        {QStringLiteral("askToChangeCaseInEntryDetails"),
         boolean(&P::askToChangeCaseInEntryDetails, &P::setAskToChangeCaseInEntryDetails)},
        {QStringLiteral("automaticallyEnterDecimalSeparator"),
         boolean(&P::automaticallyEnterDecimalSeparator, &P::setAutomaticallyEnterDecimalSeparator)},
        {QStringLiteral("showMatchingItemsInEntryDetailMenus"),
         boolean(&P::showMatchingItemsInEntryDetailMenus, &P::setShowMatchingItemsInEntryDetailMenus)},
        {QStringLiteral("automaticallyPopUpEntryDetailMenus"),
         boolean(&P::automaticallyPopUpEntryDetailMenus, &P::setAutomaticallyPopUpEntryDetailMenus)},
        {QStringLiteral("expandEntriesAfterSplitting"),
         boolean(&P::expandEntriesAfterSplitting, &P::setExpandEntriesAfterSplitting)},
        {QStringLiteral("accountListSortDescending"),
         boolean(&P::accountListSortDescending, &P::setAccountListSortDescending), Check::Required},
        {QStringLiteral("accountListSortKey"), StringKey{&P::accountListSortKey, &P::setAccountListSortKey},
         Check::Required},
        {QStringLiteral("showCurrencySymbol"), boolean(&P::showCurrencySymbol, &P::setShowCurrencySymbol),
         Check::Required},
        {QStringLiteral("balanceMode"), integer(&P::balanceMode, &P::setBalanceMode), Check::Required},
        {QStringLiteral("selectWhichFieldFirstWhenAddingEntries"),
         integer(&P::selectWhichFieldFirstWhenAddingEntries, &P::setSelectWhichFieldFirstWhenAddingEntries),
         Check::Required},
        {QStringLiteral("selectWhichFieldFirstWhenChangingEntries"),
         integer(&P::selectWhichFieldFirstWhenChangingEntries,
                 &P::setSelectWhichFieldFirstWhenChangingEntries),
         Check::Required},
        {QStringLiteral("defaultDateWhenAddingEntries"),
         integer(&P::defaultDateWhenAddingEntries, &P::setDefaultDateWhenAddingEntries), Check::Required},
        {QStringLiteral("scheduleReminderInterval"),
         integer(&P::scheduleReminderInterval, &P::setScheduleReminderInterval), Check::Required},
        {QStringLiteral("speakEntriesStyle"), integer(&P::speakEntriesStyle, &P::setSpeakEntriesStyle),
         Check::Required},
        {QStringLiteral("speakEntryAmounts"), boolean(&P::speakEntryAmounts, &P::setSpeakEntryAmounts),
         Check::Required},
        {QStringLiteral("pauseBetweenSpokenEntries"),
         NumberKey<float>{&P::pauseBetweenSpokenEntries, &P::setPauseBetweenSpokenEntries}, Check::Required},
        {QStringLiteral("accountsDrawerWidth"),
         NumberKey<float>{&P::accountsDrawerWidth, &P::setAccountsDrawerWidth}, Check::Required},
        {QStringLiteral("QIFExportDateFormat"),
         StringKey{&P::QIFExportDateFormat, &P::setQIFExportDateFormat, true}, Check::Required},
        {QStringLiteral("QIFExportAccount"),
         NumberKey<qint64>{&P::QIFExportAccount, &P::setQIFExportAccount}},
        {QStringLiteral("QIFExportEncoding"), integer(&P::QIFExportEncoding, &P::setQIFExportEncoding),
         Check::Required},
        {QStringLiteral("textExportDataFormat"),
         integer(&P::textExportDataFormat, &P::setTextExportDataFormat)},
        {QStringLiteral("textExportDateFormat"),
         StringKey{&P::textExportDateFormat, &P::setTextExportDateFormat, true}},
        {QStringLiteral("textExportAccount"),
         NumberKey<qint64>{&P::textExportAccount, &P::setTextExportAccount}},
        {QStringLiteral("textExportEncoding"), integer(&P::textExportEncoding, &P::setTextExportEncoding)},
        {QStringLiteral("textExportIncludeSplitLineItems"),
         boolean(&P::textExportIncludeSplitLineItems, &P::setTextExportIncludeSplitLineItems)},
        {QStringLiteral("textExportIncludeParentEntryAmounts"),
         boolean(&P::textExportIncludeParentEntryAmounts, &P::setTextExportIncludeParentEntryAmounts)},
        {QStringLiteral("QIFImportEncoding"),
         NumberKey<quint64>{&P::QIFImportEncoding, &P::setQIFImportEncoding}},
        {QStringLiteral("QIFImportDateFormat"), integer(&P::QIFImportDateFormat, &P::setQIFImportDateFormat)},
        {QStringLiteral("QIFImportDecimalSeparator"),
         StringKey{&P::QIFImportDecimalSeparator, &P::setQIFImportDecimalSeparator}},
        {QStringLiteral("QIFImportThousandsSeparator"),
         StringKey{&P::QIFImportThousandsSeparator, &P::setQIFImportThousandsSeparator}},
        {QStringLiteral("QIFImportZeroAmountsAsDeposits"),
         boolean(&P::QIFImportZeroAmountsAsDeposits, &P::setQIFImportZeroAmountsAsDeposits)},
        {QStringLiteral("QIFImportAllCategories"),
         boolean(&P::QIFImportAllCategories, &P::setQIFImportAllCategories)},
        {QStringLiteral("QIFImportSplitLineItems"),
         boolean(&P::QIFImportSplitLineItems, &P::setQIFImportSplitLineItems)},
        {QStringLiteral("QIFImport_SwapOptions_ToFrom"),
         integer(&P::QIFImport_SwapOptions_ToFrom, &P::setQIFImport_SwapOptions_ToFrom)},
        {QStringLiteral("QIFImport_SwapOptions_Category"),
         integer(&P::QIFImport_SwapOptions_Category, &P::setQIFImport_SwapOptions_Category)},
        {QStringLiteral("QIFImport_SwapOptions_Description"),
         integer(&P::QIFImport_SwapOptions_Description, &P::setQIFImport_SwapOptions_Description)},
        // Before the type, whose setter then lowers it to the type's maximum.
        {QStringLiteral("scheduleLookAhead"), integer(&P::scheduleLookAhead, &P::setScheduleLookAhead),
         Check::FormatOfAccount},
        {QStringLiteral("scheduleLookAheadType"),
         integer(&P::scheduleLookAheadType, &P::setScheduleLookAheadType), Check::FormatOfAccount},
        {QStringLiteral("scheduleReminderBalanceMode"),
         integer(&P::scheduleReminderBalanceMode, &P::setScheduleReminderBalanceMode),
         Check::FormatOfAccount},
        {QStringLiteral("entrySplitSectionSize"),
         SizeKey{&P::entrySplitSectionSize, &P::setEntrySplitSectionSize}, Check::Format},
        {QStringLiteral("entryNotesSectionSize"),
         SizeKey{&P::entryNotesSectionSize, &P::setEntryNotesSectionSize}, Check::Format},
        {QStringLiteral("entrySplitExchangedColumnWidth"),
         integer(&P::entrySplitExchangedColumnWidth, &P::setEntrySplitExchangedColumnWidth), Check::Format},
        {QStringLiteral("allAccountsCategoriesSectionSize"),
         SizeKey{&P::allAccountsCategoriesSectionSize, &P::setAllAccountsCategoriesSectionSize},
         Check::Format},
        {QStringLiteral("preferencesCategoriesSectionSize"),
         SizeKey{&P::preferencesCategoriesSectionSize, &P::setPreferencesCategoriesSectionSize}},
        {QStringLiteral("preferencesCurrenciesSectionSize"),
         SizeKey{&P::preferencesCurrenciesSectionSize, &P::setPreferencesCurrenciesSectionSize}},
        {QStringLiteral("preferencesCategoriesColumnWidths"),
         DictionaryKey{&P::preferencesCategoriesColumnWidths, &P::setPreferencesCategoriesColumnWidths}},
        {QStringLiteral("preferencesCurrenciesColumnWidths"),
         DictionaryKey{&P::preferencesCurrenciesColumnWidths, &P::setPreferencesCurrenciesColumnWidths}},
        {QStringLiteral("accountsDrawerAmountsInBaseCurrency"),
         boolean(&P::accountsDrawerAmountsInBaseCurrency, &P::setAccountsDrawerAmountsInBaseCurrency),
         Check::Format},
        {QStringLiteral("summaryListWidth"), integer(&P::summaryListWidth, &P::setSummaryListWidth)},
        {QStringLiteral("allAccountsBalanceMode"),
         integer(&P::allAccountsBalanceMode, &P::setAllAccountsBalanceMode), Check::Format},
        {QStringLiteral("entryPrintLayoutMode"),
         integer(&P::entryPrintLayoutMode, &P::setEntryPrintLayoutMode), Check::Format},
        {QStringLiteral("entryPrintFontSize"), integer(&P::entryPrintFontSize, &P::setEntryPrintFontSize)},
        {QStringLiteral("entryPrintUseShortestDateFormat"),
         boolean(&P::entryPrintUseShortestDateFormat, &P::setEntryPrintUseShortestDateFormat)},
        {QStringLiteral("entryPrintPrintSplitLineItems"),
         boolean(&P::entryPrintPrintSplitLineItems, &P::setEntryPrintPrintSplitLineItems)},
        {QStringLiteral("entryPrintPrintHorizontalGridLines"),
         boolean(&P::entryPrintPrintHorizontalGridLines, &P::setEntryPrintPrintHorizontalGridLines)},
        {QStringLiteral("entryPrintPrintVerticalGridLines"),
         boolean(&P::entryPrintPrintVerticalGridLines, &P::setEntryPrintPrintVerticalGridLines)},
        {QStringLiteral("autofillCategories"), boolean(&P::autofillCategories, &P::setAutofillCategories),
         Check::Format},
        {QStringLiteral("accountsFileLocation"),
         PathKey{&P::accountsFileLocation, &P::setAccountsFileLocation}},
        {QStringLiteral("lastAccountsFileBookmark"),
         DataKey{&P::lastAccountsFileBookmark, &P::setLastAccountsFileBookmark}},
        {QStringLiteral("highestBundleVersion"),
         integer(&P::highestBundleVersion, &P::setHighestBundleVersion)},
        {QStringLiteral("listHighlightStyle"),
         NumberKey<unsigned>{&P::listHighlightStyle, &P::setListHighlightStyle}},
        {QStringLiteral("entryListsGridColor"),
         ColorKey{&P::entryListsGridColor, &P::setEntryListsGridColor}},
        {QStringLiteral("nonEntryListsGridColor"),
         ColorKey{&P::nonEntryListsGridColor, &P::setNonEntryListsGridColor}},
        {QStringLiteral("alternatingRowColors"),
         ColorListArchiveKey{&P::alternatingRowColors, &P::setAlternatingRowColors}},
        {QStringLiteral("printInfo"), DictionaryArchiveKey{&P::printInfo, &P::setPrintInfo}},
        {QStringLiteral("dontShowScheduleMayNotRepeatAsExpected"),
         boolean(&P::dontShowScheduleMayNotRepeatAsExpected, &P::setDontShowScheduleMayNotRepeatAsExpected)},
        {QStringLiteral("quitWhenDocumentIsClosed"),
         boolean(&P::quitWhenDocumentIsClosed, &P::setQuitWhenDocumentIsClosed)},
    };
    return table;
}

// Merges several lambdas into one visitor by inheriting the call operator of each. std::visit
// needs a handler for every alternative, so a type added to Access without a lambda in both
// readDictionary and asDictionary does not compile.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Booleans count as numbers, so a stored true is accepted for an integer key and becomes 1, and a
// stored 1 is accepted for a boolean key and becomes true.
bool isNumber(const QVariant &value)
{
    switch (QVPropertyListKindOf(value)) {
    case QVPropertyListKind::Boolean:
    case QVPropertyListKind::Integer:
    case QVPropertyListKind::Unsigned:
    case QVPropertyListKind::Real:
        return true;
    default:
        return false;
    }
}

// Tests the kind only. It is enough for colours and sizes, whose text is parsed and then dropped;
// text that is kept goes through isWritableString instead.
bool isString(const QVariant &value)
{
    return QVPropertyListKindOf(value) == QVPropertyListKind::String;
}

// A number of the file as T, the way the platform's number accessors read it: reals truncated,
// out-of-range values held at T's limits. Text is read leniently, as the platform's text accessors
// do, for the keys whose type nothing checks.
template <typename T> T numberAs(const QVariant &value)
{
    // Bool needs its own branch, since the integer path below would truncate 0.5 to 0 and so make
    // it false, whereas here any value other than zero is true.
    if constexpr (std::is_same_v<T, bool>) {
        if (isString(value)) {
            // Trimmed because the tests below look at the first character: " yes" has to begin
            // with its y and not with a space.
            const QString text = value.toString().trimmed();
            // One letter decides, in either case, so "Yes", "true" and "T" all give true. Any
            // other text is true only if the lenient parser finds a whole number other than zero
            // in it, so "1" is true and "0" is false.
            return text.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) ||
                   text.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ||
                   QVLenientLongLongValue(text) != 0;
        }
        return value.toDouble() != 0;
    } else {
        // Used by the real types and, further down, by texts, reals and booleans read as integers.
        // Integer and Unsigned values return before it is needed, because a double cannot hold
        // every 64-bit number.
        const double number = isString(value) ? QVLenientDoubleValue(value.toString()) : value.toDouble();
        if constexpr (std::is_floating_point_v<T>) {
            // Fractions survive here, as the alpha and the pause between spoken entries need; the
            // truncation below is for integer types alone.
            return T(number);
        } else {
            // Clamped as a 64-bit integer, without passing through double, which would turn
            // 9007199254740993 into 9007199254740992. For quint64 the upper bound is the maximum
            // of qint64: casting its own maximum to qint64 would give -1, below the lower bound of
            // 0, and std::clamp requires ordered bounds. A stored -5 becomes 0 for an unsigned T.
            if (QVPropertyListKindOf(value) == QVPropertyListKind::Integer)
                return T(std::clamp<qint64>(value.toLongLong(), qint64(std::numeric_limits<T>::min()),
                                            std::is_same_v<T, quint64>
                                                ? std::numeric_limits<qint64>::max()
                                                : qint64(std::numeric_limits<T>::max())));
            // Compared as quint64, so values above the signed range are not mistaken for negative
            // ones. For an int key 3000000000 becomes 2147483647.
            if (QVPropertyListKindOf(value) == QVPropertyListKind::Unsigned)
                return T(std::min<quint64>(value.toULongLong(), quint64(std::numeric_limits<T>::max())));
            // Must come before the range tests: every comparison with NaN is false, so it would
            // fall through to the cast, which is undefined for NaN.
            if (std::isnan(number))
                return T(0);
            // Both limits are tested before the cast because converting a double outside T's range
            // to an integer is undefined. For unsigned types this line also turns every negative
            // number into 0.
            if (number <= double(std::numeric_limits<T>::min()))
                return std::numeric_limits<T>::min();
            // The test includes equality because the largest 64-bit values have no exact double:
            // the maximum of qint64 rounds up to 2^63, which is itself already out of range for
            // the cast.
            if (number >= double(std::numeric_limits<T>::max()))
                return std::numeric_limits<T>::max();
            // Only values strictly between the limits get here, so the cast is defined: 2.9 gives
            // 2 and -2.9 gives -2.
            return T(number); // truncated toward zero
        }
    }
}

// The key's value when it is present and of the kind the key takes; otherwise nothing, with the
// log line that the key's check asks for.
std::optional<QVariant> valueOf(const QVariantMap &dictionary, const Key &key,
                                bool (*isKind)(const QVariant &))
{
    const auto found = dictionary.constFind(key.name);
    // Changes the log text only. Keys checked with FormatOfAccount are still read from the same
    // dictionary and stored in the same object.
    const QString owner =
        key.check == Check::FormatOfAccount ? QStringLiteral("TLMAccount") : QStringLiteral("TLMPreferences");
    // Absence is logged for Required and RequiredColor alone, with different wording. Format,
    // FormatOfAccount, Quiet and None let a missing key pass without a line.
    if (found == dictionary.constEnd()) {
        if (key.check == Check::Required)
            QVLog(QStringLiteral("No %@ defined for %@."), key.name, owner);
        else if (key.check == Check::RequiredColor)
            QVLog(QStringLiteral("%@ not defined for %@."), key.name, owner);
        // An empty result makes the caller skip the setter altogether, and that is how the value
        // already in the object survives.
        return std::nullopt;
    }
    // The kind is tested before the check is looked at, so a suitable value is accepted in the
    // same way under every check.
    if (isKind(*found))
        return *found;
    // Numbers may come as text where nothing checks their type.
    if (key.check == Check::None && isKind == isNumber && isString(*found))
        return *found;
    // Required and RequiredColor log here as well as for absence. A dateFormat stored as the text
    // "3" gets this line and keeps its default, while amountFormat, which has no check, would be
    // read from the same text.
    if (key.check != Check::None && key.check != Check::Quiet)
        QVLog(QStringLiteral("%@ is in wrong format for %@."), key.name, owner);
    return std::nullopt;
}

// Text and dictionaries are kept as read and written back into an XML file; a binary file may hold
// ones that XML cannot carry (control characters, dates outside its years), which would keep the
// whole file from being written again. They are passed over like values of the wrong kind.
bool isWritableString(const QVariant &value)
{
    // Trial conversion to XML: an empty result means that the value cannot be written. The kind is
    // tested first, so nothing but strings is converted.
    return isString(value) && !QVPropertyListXMLData(value).isEmpty();
}

// The whole dictionary is converted as one value, so a single entry that XML cannot carry makes
// all of it be passed over, not just that entry.
bool isWritableDictionary(const QVariant &value)
{
    return QVPropertyListKindOf(value) == QVPropertyListKind::Dictionary &&
           !QVPropertyListXMLData(value).isEmpty();
}

// Accepts raw data only. For the two archive keys it says nothing about whether the bytes
// unarchive; that shows when their lambdas decode them.
bool isData(const QVariant &value)
{
    return QVPropertyListKindOf(value) == QVPropertyListKind::Data;
}

// Reverses archiveOfColors. A root that is not an array gives an empty list, and readDictionary
// still passes that list to the setter, unlike a key that is absent.
QList<QVRGBAColor> colorsFromArchive(const QByteArray &data)
{
    QList<QVRGBAColor> colors;
    const QVariant root = QVKeyedArchiveObjectWithData(data);
    if (QVPropertyListKindOf(root) != QVPropertyListKind::Array)
        return colors;
    // Items that are not text are dropped and the rest keep their order, so an array of text,
    // number, text gives two colours.
    for (const QVariant &item : root.toList()) {
        if (isString(item))
            colors.append(QVRGBAColor::colorFromCalibratedRGBString(item.toString()));
    }
    return colors;
}

// The root must stay an array of texts, since colorsFromArchive accepts nothing else. An empty
// list is archived as an empty array and not left out.
QByteArray archiveOfColors(const QList<QVRGBAColor> &colors)
{
    QVariantList texts;
    for (const QVRGBAColor &color : colors)
        texts.append(color.asCalibratedRGBString());
    return QVKeyedArchiveDataWithRootObject(texts);
}

} // namespace

void TLMPreferences::initWithDictionary(const std::optional<QVariantMap> &dictionary)
{
    // Has to run before reading, because readDictionary touches only the keys it finds a usable
    // value for; all others keep what is set here.
    setDefaults();
    // Without a dictionary the defaults are the final state. With one, the dictionary passes
    // through updatePreferencesDictionary first, so the table sees the updated keys and not the
    // raw ones.
    if (dictionary)
        readDictionary(updatePreferencesDictionary(*dictionary));
}

// Lays the dictionary over the current state and resets nothing itself, so values from before the
// call remain for keys that are missing or unusable.
void TLMPreferences::readDictionary(const QVariantMap &dictionary)
{
    for (const Key &key : keys()) {
        std::visit(
            Overloaded{
                [&]<typename T>(const NumberKey<T> &access) {
                    // The same test serves every number type; only numberAs depends on T.
                    // Comparing against isNumber inside valueOf is also what lets text through for
                    // unchecked keys.
                    if (const auto value = valueOf(dictionary, key, isNumber))
                        (this->*access.set)(numberAs<T>(*value));
                },
                [&](const StringKey &access) {
                    // Text that XML cannot carry counts as the wrong kind, so it is logged or
                    // passed over according to the key's check and the setter is not called.
                    if (const auto value = valueOf(dictionary, key, isWritableString))
                        (this->*access.set)(value->toString());
                },
                [&](const PathKey &access) {
                    // The test applies to the stored, shortened form. The object then holds the
                    // expanded path, and asDictionary shortens it again.
                    if (const auto value = valueOf(dictionary, key, isWritableString))
                        (this->*access.set)(
                            QVComboBoxCellAdditions::stringByExpandingTildeOrExclamationMarkInPath(
                                value->toString()));
                },
                [&](const ColorKey &access) {
                    if (const auto value = valueOf(dictionary, key, isString))
                        (this->*access.set)(QVRGBAColor::colorFromCalibratedRGBString(value->toString()));
                },
                [&](const SizeKey &access) {
                    if (const auto value = valueOf(dictionary, key, isString))
                        (this->*access.set)(QVSizeFromString(value->toString()));
                },
                [&](const DictionaryKey &access) {
                    if (const auto value = valueOf(dictionary, key, isWritableDictionary))
                        (this->*access.set)(value->toMap());
                },
                [&](const DataKey &access) {
                    // The bytes are stored undecoded, so whatever the bookmark holds is written
                    // back as it was read.
                    if (const auto value = valueOf(dictionary, key, isData))
                        (this->*access.set)(value->toByteArray());
                },
                [&](const ColorListArchiveKey &access) {
                    if (const auto value = valueOf(dictionary, key, isData))
                        (this->*access.set)(colorsFromArchive(value->toByteArray()));
                },
                // Settings that do not unarchive as a dictionary give the shared print settings.
                [&](const DictionaryArchiveKey &access) {
                    // QVariant::toMap returns an empty map when the root is something else, so the
                    // setter is called even then.
                    if (const auto value = valueOf(dictionary, key, isData))
                        (this->*access.set)(QVKeyedArchiveObjectWithData(value->toByteArray()).toMap());
                },
            },
            key.access);
    }
}

// Gives each value the form that readDictionary expects for the same row: colours, sizes and paths
// as text, the colour list and print settings as archived data. A change to one visitor needs its
// counterpart in the other.
QVariantMap TLMPreferences::asDictionary() const
{
    // QVariantMap keeps its entries sorted by key, so the table's order decides in which order the
    // getters run, not how the entries of this map are arranged.
    QVariantMap dictionary;
    for (const Key &key : keys()) {
        // std::visit requires all handlers to return the same type, so each one wraps its result
        // in a QVariant. An invalid QVariant stands for a key to be left out.
        const QVariant value = std::visit(
            Overloaded{
                [&]<typename T>(const NumberKey<T> &access) {
                    // Keeps the getter's own type, so a bool goes in as a bool and a 64-bit
                    // account number is not narrowed.
                    return QVariant::fromValue((this->*access.get)());
                },
                [&](const StringKey &access) {
                    const QString text = (this->*access.get)();
                    // A QVariant made from a null QString is still valid, so returning the text
                    // alone would write the key; the default-constructed QVariant is what
                    // suppresses it.
                    return text.isNull() && access.writtenOnlyWhenSet ? QVariant() : QVariant(text);
                },
                [&](const PathKey &access) {
                    return QVariant(
                        QVComboBoxCellAdditions::stringByAbbreviatingWithTildeOrExclamationMarkInPath(
                            (this->*access.get)()));
                },
                [&](const ColorKey &access) {
                    return QVariant((this->*access.get)().asCalibratedRGBString());
                },
                [&](const SizeKey &access) { return QVariant(QVStringFromSize((this->*access.get)())); },
                [&](const DictionaryKey &access) { return QVariant((this->*access.get)()); },
                [&](const DataKey &access) {
                    const QByteArray data = (this->*access.get)();
                    // Same rule as for optional texts: a QVariant holding null data would still
                    // count as valid and be written, so null is turned into an invalid one here.
                    return data.isNull() ? QVariant() : QVariant(data);
                },
                [&](const ColorListArchiveKey &access) {
                    return QVariant(archiveOfColors((this->*access.get)()));
                },
                [&](const DictionaryArchiveKey &access) {
                    return QVariant(QVKeyedArchiveDataWithRootObject((this->*access.get)()));
                },
            },
            key.access);
        // Only unset data and unset texts marked writtenOnlyWhenSet arrive here invalid. Every
        // other key is written even when it equals its default.
        if (value.isValid())
            dictionary.insert(key.name, value);
    }
    return dictionary;
}
