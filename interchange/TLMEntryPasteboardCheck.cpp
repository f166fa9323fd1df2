// The readers' whole-payload check. Each key of an entry, type, category, split line or row takes
// one kind of value; a key the form does not know is left for the reader to ignore. A payload passes
// only when every value it holds is of its key's kind and within bounds, so that nothing a reader
// does afterwards meets a value it did not expect.
#include "interchange/TLMEntryPasteboard.h"

#include "interchange/TLMPasteboardTypes.h"
#include "platform/QVPropertyList.h"

#include <QDate>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sizes are compared exactly in isData, so a shorter or longer array is refused; asEncodedUIID is
// called here on arrays of the encoded size alone.
constexpr qsizetype identifierDataSize = 8;
constexpr qsizetype encodedIdentifierDataSize = 20;

// Collects the first failure; every check answers whether it passed.
class Check
{
public:
    // Returns false so that a caller can record the reason and refuse in one expression, as in
    // `condition || check.fail(...)`.
    bool fail(const QString &what)
    {
        // Later failures leave the reason alone, so the innermost check, which fails first, names
        // the cause even when its callers fail too.
        if (reason.isEmpty())
            reason = what;
        return false;
    }
    QString reason;
};

// Goes by the stored type, not by what QVariant could convert: the string "12" and a bool are no
// integers here. isFlag adds the bool back for itself.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// An integer that a signed or unsigned 32-bit field holds.
bool isInteger32(const QVariant &value)
{
    if (!isInteger(value))
        return false;
    // Tested apart because toLongLong would wrap a large unsigned value: 18446744073709551615
    // would turn into -1 and pass the lower limit below.
    if (value.typeId() == QMetaType::ULongLong)
        return value.toULongLong() <= std::numeric_limits<uint32_t>::max();
    // The range is the union of both 32-bit types, -2147483648 to 4294967295. A value that passed
    // may therefore still lie above what a signed field holds, and the reader has to know which of
    // the two it fills.
    const qint64 number = value.toLongLong();
    return number >= std::numeric_limits<int32_t>::min() &&
           number <= qint64(std::numeric_limits<uint32_t>::max());
}

// Integers of any width pass as numbers, since a property list may store a whole amount as an
// integer.
bool isFiniteNumber(const QVariant &value)
{
    if (isInteger(value))
        return true;
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return false;
    // NaN and the infinities are refused, as one of them would spoil any sum or comparison it
    // entered. The size of a finite number is not limited.
    return std::isfinite(value.toDouble());
}

// Dates are decimal yyyymmdd integers: 20240229 splits into 2024, 2 and 29 and passes, while
// 20230229 fails because that year has no 29 February. An unsigned 64-bit value is refused
// whatever it holds.
bool isDateNumber(const QVariant &value)
{
    if (!isInteger(value) || value.typeId() == QMetaType::ULongLong)
        return false;
    const qint64 number = value.toLongLong();
    // Entries of old documents may carry 0, no date at all; the copy writes it and the paste keeps it.
    if (number == 0)
        return true;
    // Runs before the split so that the narrowing to int below cannot lose digits: the year stays
    // within 1 to 9999, and negative numbers never reach the division.
    if (number < 10101 || number > 99991231)
        return false;
    return QDate(int(number / 10000), int(number / 100 % 100), int(number % 100)).isValid();
}

// Any integer counts as a flag, not just 0 and 1, so a reader should test for non-zero rather than
// compare with 1.
bool isFlag(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool || isInteger(value);
}

// The length is in UTF-16 units, as QString counts them, and the limit itself still passes. An
// empty string is accepted, also where the key is required.
bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString &&
           value.toString().size() <= TLMEntryPasteboard::maximumTextLength;
}

// The type is tested first because QVariant would also turn a string into a byte array, and an
// eight-letter text must not pass for an identifier.
bool isData(const QVariant &value, qsizetype size)
{
    return value.typeId() == QMetaType::QByteArray && value.toByteArray().size() == size;
}

// Each kind stands for one test in hasKind, and the field tables below name kinds instead of
// calling the tests. A new kind needs its case there, or values of it are refused.
enum class Kind {
    // Limited to what 32 bits hold, unlike Flag and Number, which take 64-bit integers too.
    Integer,
    DateNumber,
    Number,
    Flag,
    String,
    // The short form of 8 bytes; the encoded form of 20 bytes is a kind of its own, so that
    // neither can stand in for the other.
    IdentifierData,
    EncodedIdentifierData,
    // Bytes of any length from none up to 1024.
    SmallData,
};

bool hasKind(const QVariant &value, Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return isInteger32(value);
    case Kind::DateNumber:
        return isDateNumber(value);
    case Kind::Number:
        return isFiniteNumber(value);
    case Kind::Flag:
        return isFlag(value);
    case Kind::String:
        return isString(value);
    case Kind::IdentifierData:
        return isData(value, identifierDataSize);
    case Kind::EncodedIdentifierData:
        return isData(value, encodedIdentifierDataSize);
    case Kind::SmallData:
        return value.typeId() == QMetaType::QByteArray && value.toByteArray().size() <= 1024;
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn about a kind without a case.
    return false;
}

// One row of a check table. The key points to a string literal, which outlives the table, and is
// compared as Latin-1.
struct Field
{
    const char *key;
    Kind kind;
    // False allows the key to be absent; a value that is present but of the wrong kind is refused
    // either way.
    bool required;
};

// Every field of the list that is present has its kind; every required one is present.
bool checkFields(Check &check, const QVariantMap &dictionary, std::initializer_list<Field> fields,
                 const char *what)
{
    // Walks the table rather than the dictionary, so a key the table does not list is never looked
    // at and cannot fail the payload.
    for (const Field &field : fields) {
        const auto found = dictionary.constFind(QLatin1String(field.key));
        if (found == dictionary.constEnd()) {
            if (field.required)
                return check.fail(
                    QStringLiteral("%1 without \"%2\"").arg(QLatin1String(what), QLatin1String(field.key)));
            continue;
        }
        if (!hasKind(*found, field.kind))
            return check.fail(QStringLiteral("%1 \"%2\" of the wrong kind")
                                  .arg(QLatin1String(what), QLatin1String(field.key)));
    }
    return true;
}

bool isDictionary(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// A category may come without its encoded identifier, but then its full name still has to be
// there. The same check serves entries and their split lines.
bool checkCategory(Check &check, const QVariant &value)
{
    if (!isDictionary(value))
        return check.fail(QStringLiteral("a category that is no dictionary"));
    return checkFields(check, value.toMap(),
                       {{"fullName", Kind::String, true}, {"idee", Kind::EncodedIdentifierData, false}},
                       "a category");
}

bool checkType(Check &check, const QVariant &value)
{
    // A type comes in two forms: bare identifier data of 8 bytes, or a dictionary with a name.
    // Deciding on the stored type first gives a byte array of the wrong size its own reason.
    if (value.typeId() == QMetaType::QByteArray)
        return hasKind(value, Kind::IdentifierData) ||
               check.fail(QStringLiteral("a type identifier of the wrong size"));
    if (!isDictionary(value))
        return check.fail(QStringLiteral("a type that is neither dictionary nor identifier"));
    return checkFields(check, value.toMap(),
                       {{"name", Kind::String, true},
                        {"isCheck", Kind::Flag, false},
                        {"isDeposit", Kind::Flag, false},
                        {"idee", Kind::EncodedIdentifierData, false},
                        {"modifiedDate", Kind::Number, false}},
                       "a type");
}

bool checkSplitLine(Check &check, const QVariant &value)
{
    if (!isDictionary(value))
        return check.fail(QStringLiteral("a split line that is no dictionary"));
    const QVariantMap line = value.toMap();
    // The amount is the one key a split line must have; the texts and the exchanged amount may be
    // missing.
    if (!checkFields(check, line,
                     {{"toFrom", Kind::String, false},
                      {"description", Kind::String, false},
                      {"amount", Kind::Number, true},
                      {"exchangedAmount", Kind::Number, false}},
                     "a split line"))
        return false;
    // The category here is a dictionary of its own, unlike in a split row of an entry sheet, where
    // checkSplitRow expects plain text.
    return !line.contains(QStringLiteral("category")) ||
           checkCategory(check, line.value(QStringLiteral("category")));
}

// Looks at the container alone: the caller checks the elements afterwards, when their number is
// known to be within `maximum`. An array of exactly `maximum` elements passes, and so does an
// empty one.
bool checkArray(Check &check, const QVariant &value, qsizetype maximum, const char *what)
{
    if (value.typeId() != QMetaType::QVariantList)
        return check.fail(QStringLiteral("%1 that is no array").arg(QLatin1String(what)));
    if (value.toList().size() > maximum)
        return check.fail(QStringLiteral("%1 past its bound").arg(QLatin1String(what)));
    return true;
}

// What a dictionary stands for: a copied entry, the other half of a copied transfer (its own links as
// identifier data and no further other half), or a copied schedule (its linked entry as identifier
// data, and its repeat rule).
enum class Shape { Entry, Mirror, Schedule };

// Calls itself at most once: an Entry may hold a whole Mirror, but a Mirror's own linked entry
// must be identifier data. However deeply a payload is nested, the check goes no further than two
// entries down.
bool checkEntry(Check &check, const QVariant &value, Shape shape)
{
    // Decides the form of the linked account: 8 bytes of identifier data in a mirror, 20 bytes of
    // encoded identifier in an entry or a schedule.
    const bool mirror = shape == Shape::Mirror;
    if (!isDictionary(value))
        return check.fail(QStringLiteral("an entry that is no dictionary"));
    const QVariantMap entry = value.toMap();
    // The seven required keys must be present in all three shapes, even when a text is empty or
    // the date is 0. The keys whose values are dictionaries or arrays are checked one by one
    // further down.
    if (!checkFields(check, entry,
                     {{"date", Kind::DateNumber, true},
                      {"idee", Kind::IdentifierData, true},
                      {"checkNumber", Kind::Integer, true},
                      {"entryFlags", Kind::Integer, true},
                      {"amount", Kind::Number, true},
                      {"description", Kind::String, true},
                      {"toFrom", Kind::String, true},
                      {"notes", Kind::String, false},
                      {"checkAddress", Kind::IdentifierData, false},
                      {"linkedAccount", mirror ? Kind::IdentifierData : Kind::EncodedIdentifierData, false},
                      {"linkedExchangedAmount", Kind::Number, false},
                      {"modifiedDate", Kind::Number, false},
                      {"userModifiedDate", Kind::Number, false},
                      {"createdDate", Kind::Number, false}},
                     "an entry"))
        return false;
    // The iterator points into the local map `entry`, which has to stay alive and unchanged until
    // the last of these lookups.
    if (const auto type = entry.constFind(QStringLiteral("type"));
        type != entry.constEnd() && !checkType(check, *type))
        return false;
    if (const auto category = entry.constFind(QStringLiteral("category"));
        category != entry.constEnd() && !checkCategory(check, *category))
        return false;
    if (const auto lines = entry.constFind(QStringLiteral("splitLineItems")); lines != entry.constEnd()) {
        // The count is tested before the loop, so that an oversized array is refused without a
        // look at its lines.
        if (!checkArray(check, *lines, TLMEntryPasteboard::maximumSplitLineItems, "split lines"))
            return false;
        for (const QVariant &line : lines->toList())
            if (!checkSplitLine(check, line))
                return false;
    }
    if (const auto linked = entry.constFind(QStringLiteral("linkedEntry")); linked != entry.constEnd()) {
        // An entry needs its mirror as a dictionary here, a mirror or schedule its linked entry as
        // 8 bytes. checkEntry has already recorded its reason when the mirror fails; the
        // identifier test records none, so a reason is added for it below.
        if (shape == Shape::Entry ? !checkEntry(check, *linked, Shape::Mirror)
                                  : !hasKind(*linked, Kind::IdentifierData))
            return shape == Shape::Entry ? false
                                         : check.fail(QStringLiteral("a linked entry that is no identifier"));
    }
    // The repeat keys are looked at for schedules alone; in an entry or mirror they count as
    // unknown keys and are ignored. All are optional, so a schedule without a repeat rule passes.
    // They are checked for type and 32-bit range, not for meaning.
    if (shape == Shape::Schedule && !checkFields(check, entry,
                                                 {{"repeatIntervalType", Kind::Integer, false},
                                                  {"repeatInterval", Kind::Integer, false},
                                                  {"customIntervalType", Kind::Integer, false},
                                                  {"customIntervalQualifier", Kind::Integer, false},
                                                  {"customIntervalData", Kind::Integer, false},
                                                  {"repeatUntilType", Kind::Integer, false},
                                                  {"repeatUntil", Kind::Integer, false},
                                                  {"alternateDayStyle", Kind::Integer, false}},
                                                 "a schedule"))
        return false;
    if (const auto imported = entry.constFind(QStringLiteral("importIdentificationData"));
        imported != entry.constEnd()) {
        // Import data is optional in all three shapes, and so is each key inside it: an empty
        // dictionary passes.
        if (!isDictionary(*imported))
            return check.fail(QStringLiteral("import data that is no dictionary"));
        if (!checkFields(check, imported->toMap(),
                         {{"importIdentificationDataVersion", Kind::Integer, false},
                          {"importIdentificationDataImportedDate", Kind::Integer, false},
                          {"importIdentificationDataOriginalDate", Kind::Integer, false},
                          {"importIdentificationDataOriginalAmount", Kind::Number, false},
                          {"importIdentificationDataOriginalDataHash", Kind::SmallData, false}},
                         "import data"))
            return false;
    }
    return true;
}

bool checkSplitRow(Check &check, const QVariant &value)
{
    if (!isDictionary(value))
        return check.fail(QStringLiteral("a split row that is no dictionary"));
    // A row comes from an entry sheet, so its category is the text of a cell and carries no
    // identifier. As in a split line, only the amount is required.
    return checkFields(check, value.toMap(),
                       {{"category", Kind::String, false},
                        {"toFrom", Kind::String, false},
                        {"description", Kind::String, false},
                        {"amount", Kind::Number, true},
                        {"exchangedAmount", Kind::Number, false}},
                       "a split row");
}

// The property list of a private type; an invalid value when it is missing, too large or does not parse.
QVariant propertyList(Check &check, const QMimeData &pasteboard, const QString &type, bool required)
{
    // A missing optional type gives an invalid value with no reason recorded. Since a type that
    // fails to parse gives an invalid value too, callers that allow absence must ask hasFormat
    // themselves.
    if (!pasteboard.hasFormat(type)) {
        if (required)
            check.fail(QStringLiteral("no %1").arg(type));
        return {};
    }
    const QByteArray bytes = pasteboard.data(type);
    // Measured before parsing, so the parser never gets more than 268435456 bytes.
    if (bytes.size() > TLMEntryPasteboard::maximumTypeBytes) {
        check.fail(QStringLiteral("%1 past its bound").arg(type));
        return {};
    }
    QString error;
    QVariant value = QVPropertyListFromData(bytes, &error);
    if (!value.isValid())
        check.fail(QStringLiteral("%1 is no property list: %2").arg(type, error));
    return value;
}

// Version, document and process, as every payload carries them.
bool checkCompanions(Check &check, const QMimeData &pasteboard, QString &documentID, QString &sessionID)
{
    const QVariant version = propertyList(check, pasteboard, TLMPasteboardTypes::versionData(), true);
    if (!version.isValid())
        return false;
    // The version must be stored as an integer: a real 1.0 or the string "1" is refused, and so is
    // a 1 stored as unsigned 64-bit.
    if (!isInteger(version) || version.toLongLong() != TLMEntryPasteboard::payloadVersion ||
        version.typeId() == QMetaType::ULongLong)
        return check.fail(QStringLiteral("a version other than 1"));
    const QVariant document = propertyList(check, pasteboard, TLMPasteboardTypes::documentIDData(), true);
    if (!document.isValid())
        return false;
    if (!isString(document))
        return check.fail(QStringLiteral("a document identifier that is no string"));
    documentID = document.toString();
    // Remembered because propertyList answers an invalid value both for a missing and for a broken
    // process identifier: the first is accepted, the second refuses the payload.
    const bool hasSession = pasteboard.hasFormat(TLMPasteboardTypes::sessionIDData());
    const QVariant session = propertyList(check, pasteboard, TLMPasteboardTypes::sessionIDData(), false);
    if (hasSession && !session.isValid())
        return false;
    if (hasSession && !isString(session))
        return check.fail(QStringLiteral("a process identifier that is no string"));
    // Without a process the variant is invalid and turns into an empty string, which is how
    // readers learn that none was named.
    sessionID = session.toString();
    return true;
}

// The account the entries come from, when the payload names one.
bool checkAccount(Check &check, const QMimeData &pasteboard, std::optional<QVEncodedUIID> &account)
{
    // Absence passes and leaves `account` without a value, because entries from several accounts
    // name none. A reader that needs the account, such as schedulePayload, tests for it
    // afterwards.
    if (!pasteboard.hasFormat(TLMPasteboardTypes::accountIDData()))
        return true;
    const QVariant value = propertyList(check, pasteboard, TLMPasteboardTypes::accountIDData(), true);
    if (!value.isValid())
        return false;
    if (!hasKind(value, Kind::EncodedIdentifierData))
        return check.fail(QStringLiteral("an account identifier of the wrong kind"));
    account = QVUIIDAdditions::asEncodedUIID(value.toByteArray());
    return true;
}

bool checkDraggedEntries(Check &check, const QMimeData &pasteboard, QList<QVEncodedUIID> &identifiers)
{
    // Required at this point: entryPayload calls here only when the type is present, and
    // draggedEntriesPayload has refused its absence beforehand.
    const QVariant dragged = propertyList(check, pasteboard, TLMPasteboardTypes::draggedEntryData(), true);
    if (!dragged.isValid() ||
        !checkArray(check, dragged, TLMEntryPasteboard::maximumEntries, "dragged entries"))
        return false;
    const QVariantList list = dragged.toList();
    // Reserving is bounded, since checkArray has already refused more than 1000000 identifiers.
    identifiers.reserve(list.size());
    for (const QVariant &identifier : list) {
        // The size must be right before the bytes are turned into an identifier on the next line;
        // one bad identifier refuses the whole drag.
        if (!hasKind(identifier, Kind::EncodedIdentifierData))
            return check.fail(QStringLiteral("a dragged entry's identifier of the wrong kind"));
        identifiers.append(QVUIIDAdditions::asEncodedUIID(identifier.toByteArray()));
    }
    return true;
}

using EntryPayload = TLMEntryPasteboard::EntryPayload;

// What every entry payload carries beside its entries: version, document, process and account. The
// entries' presence is tested first, the cheapest test, which menus ask of whatever the clipboard
// holds.
bool checkHead(Check &check, const QMimeData &pasteboard, EntryPayload &payload)
{
    if (!pasteboard.hasFormat(TLMPasteboardTypes::entryData()))
        return check.fail(QStringLiteral("no entries"));
    // The order decides which reason is reported: version, document and process come before the
    // account.
    return checkCompanions(check, pasteboard, payload.documentID, payload.sessionID) &&
           checkAccount(check, pasteboard, payload.account);
}

bool checkEntries(Check &check, const QMimeData &pasteboard, QVariantList &entries)
{
    const QVariant value = propertyList(check, pasteboard, TLMPasteboardTypes::entryData(), true);
    if (!value.isValid() || !checkArray(check, value, TLMEntryPasteboard::maximumEntries, "entries"))
        return false;
    // Filled before its elements are checked, so on failure the caller holds unchecked entries and
    // must drop them, which answer() does by returning nothing.
    entries = value.toList();
    // Stops at the first entry that fails. An empty array passes, so a payload may arrive with no
    // entries at all.
    return std::all_of(entries.cbegin(), entries.cend(),
                       [&](const QVariant &entry) { return checkEntry(check, entry, Shape::Entry); });
}

// The payload when it passed; otherwise nothing, and `error` (may be null) saying what failed.
std::optional<EntryPayload> answer(bool passed, const Check &check, EntryPayload &payload, QString *error)
{
    // `payload` is a reference, so without the move the return would copy it. The caller's object
    // is emptied by this and must not be read again.
    if (passed)
        return std::move(payload);
    // Written on refusal only; after a success the caller's string is as it was before.
    if (error)
        *error = check.reason;
    return std::nullopt;
}

} // namespace

std::optional<TLMEntryPasteboard::EntryPayload> TLMEntryPasteboard::entryPayload(const QMimeData &pasteboard,
                                                                                 QString *error)
{
    Check check;
    EntryPayload payload;
    // The steps stop at the first failure, so the entries are parsed only under an accepted
    // version. Dragged identifiers may be absent, but if present they must pass too, even when the
    // reader is a plain paste.
    const bool passed = checkHead(check, pasteboard, payload) &&
                        checkEntries(check, pasteboard, payload.entries) &&
                        (!pasteboard.hasFormat(TLMPasteboardTypes::draggedEntryData()) ||
                         checkDraggedEntries(check, pasteboard, payload.draggedEntries));
    return answer(passed, check, payload, error);
}

std::optional<TLMEntryPasteboard::EntryPayload>
TLMEntryPasteboard::draggedEntriesPayload(const QMimeData &pasteboard, QString *error)
{
    Check check;
    EntryPayload payload;
    // The entries are only measured against the byte limit, not parsed, which spares a move the
    // cost of reading dictionaries it does not use. Passing here therefore says nothing about
    // whether entryPayload would accept the same drag.
    const bool passed =
        checkHead(check, pasteboard, payload) &&
        (pasteboard.data(TLMPasteboardTypes::entryData()).size() <= maximumTypeBytes ||
         check.fail(QStringLiteral("%1 past its bound").arg(TLMPasteboardTypes::entryData()))) &&
        (pasteboard.hasFormat(TLMPasteboardTypes::draggedEntryData()) ||
         check.fail(QStringLiteral("no dragged entries"))) &&
        checkDraggedEntries(check, pasteboard, payload.draggedEntries);
    return answer(passed, check, payload, error);
}

bool TLMEntryPasteboard::validatePasteboardData(const QMimeData *pasteboard)
{
    // Runs the full check and throws the result away, so its cost grows with the clipboard's
    // contents. A null pointer answers false.
    return pasteboard && entryPayload(*pasteboard).has_value();
}

std::optional<TLMEntryPasteboard::SplitLineItemPayload>
TLMEntryPasteboard::splitLineItemPayload(const QMimeData &pasteboard, QString *error)
{
    Check check;
    // Holds `check` by reference and reads the reason when called, so the failure has to be
    // recorded before refuse() runs.
    const auto refuse = [&]() -> std::optional<SplitLineItemPayload> {
        if (error)
            *error = check.reason;
        return std::nullopt;
    };
    // Asked first, so a clipboard without split rows is turned away before anything is parsed.
    if (!pasteboard.hasFormat(TLMPasteboardTypes::splitLineItemData())) {
        check.fail(QStringLiteral("no split rows"));
        return refuse();
    }
    SplitLineItemPayload payload;
    if (!checkCompanions(check, pasteboard, payload.documentID, payload.sessionID))
        return refuse();
    const QVariant rows = propertyList(check, pasteboard, TLMPasteboardTypes::splitLineItemData(), true);
    if (!rows.isValid() || !checkArray(check, rows, maximumSplitLineItems, "split rows"))
        return refuse();
    payload.rows = rows.toList();
    // as_const keeps the loop from detaching the shared list, which would copy all rows just to
    // read them.
    for (const QVariant &row : std::as_const(payload.rows))
        if (!checkSplitRow(check, row))
            return refuse();
    return payload;
}

std::optional<TLMEntryPasteboard::SchedulePayload>
TLMEntryPasteboard::schedulePayload(const QMimeData &pasteboard, QString *error)
{
    Check check;
    const auto refuse = [&]() -> std::optional<SchedulePayload> {
        if (error)
            *error = check.reason;
        return std::nullopt;
    };
    // Copied schedules win when the clipboard holds both types; the entries are then not looked
    // at.
    const bool schedules = pasteboard.hasFormat(TLMPasteboardTypes::scheduleData());
    if (!schedules && !pasteboard.hasFormat(TLMPasteboardTypes::entryData())) {
        check.fail(QStringLiteral("no schedules"));
        return refuse();
    }
    SchedulePayload payload;
    std::optional<QVEncodedUIID> account;
    if (!checkCompanions(check, pasteboard, payload.documentID, payload.sessionID) ||
        !checkAccount(check, pasteboard, account))
        return refuse();
    // checkAccount lets a missing account pass, but a schedule payload has to name one, so the
    // absence is refused here.
    if (!account) {
        check.fail(QStringLiteral("no account"));
        return refuse();
    }
    payload.account = *account;
    const QString type = schedules ? TLMPasteboardTypes::scheduleData() : TLMPasteboardTypes::entryData();
    const QVariant value = propertyList(check, pasteboard, type, true);
    // Copied entries are limited to one: two of them fail with "entries for one schedule past its
    // bound", while an array of schedules may hold up to 1000000. An empty array passes in both
    // cases.
    if (!value.isValid() || !checkArray(check, value, schedules ? maximumEntries : 1,
                                        schedules ? "schedules" : "entries for one schedule"))
        return refuse();
    payload.schedules = value.toList();
    // The shape follows the type that was read: a copied entry may carry its mirror as a
    // dictionary and has no repeat keys checked, while a schedule needs its linked entry as 8
    // bytes.
    const Shape shape = schedules ? Shape::Schedule : Shape::Entry;
    for (const QVariant &schedule : std::as_const(payload.schedules))
        if (!checkEntry(check, schedule, shape))
            return refuse();
    return payload;
}
