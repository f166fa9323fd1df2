// The entry's dictionary form: how entries are copied, handed to and from sheets, schedules and
// imports, and put on the pasteboard. Reading never fails: a missing or ill-typed value is logged
// and the field keeps the value of a new entry.
#include "model/entries/TLMAccountEntry.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVCheckedNumbers.h"

using namespace QVUIIDAdditions;

namespace {

const QString dateKey = QStringLiteral("date");
const QString ideeKey = QStringLiteral("idee");
const QString checkNumberKey = QStringLiteral("checkNumber");
const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString typeKey = QStringLiteral("type");
const QString categoryKey = QStringLiteral("category");
const QString amountKey = QStringLiteral("amount");
const QString descriptionKey = QStringLiteral("description");
const QString toFromKey = QStringLiteral("toFrom");
const QString notesKey = QStringLiteral("notes");
const QString checkAddressKey = QStringLiteral("checkAddress");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString linkedAccountKey = QStringLiteral("linkedAccount");
const QString linkedExchangedAmountKey = QStringLiteral("linkedExchangedAmount");
const QString splitLineItemsKey = QStringLiteral("splitLineItems");
const QString modifiedDateKey = QStringLiteral("modifiedDate");
const QString userModifiedDateKey = QStringLiteral("userModifiedDate");
const QString createdDateKey = QStringLiteral("createdDate");
const QString importIdentificationDataKey = QStringLiteral("importIdentificationData");

enum class Kind { Number, Data, String };

bool hasKind(const QVariant &value, Kind kind)
{
    switch (kind) {
    case Kind::Data:
        return value.typeId() == QMetaType::QByteArray;
    case Kind::String:
        return value.typeId() == QMetaType::QString;
    case Kind::Number:
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Float:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// The value under a key the form requires, when it is present and of its kind; logs otherwise.
std::optional<QVariant> requiredValue(const QVariantMap &dictionary, const QString &key, Kind kind)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd()) {
        QVLog(QStringLiteral("No %@ defined for theDictionary in -[TLMAccountEntry initWithDictionary:]"),
              key);
        return std::nullopt;
    }
    if (!hasKind(*found, kind)) {
        QVLog(QStringLiteral("%@ is in the wrong format in -[TLMAccountEntry initWithDictionary:]"), key);
        return std::nullopt;
    }
    return *found;
}

// The value under an optional key, when it is present and of its kind; logs a value of another kind.
std::optional<QVariant> optionalValue(const QVariantMap &dictionary, const QString &key, Kind kind)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return std::nullopt;
    if (!hasKind(*found, kind)) {
        QVLog(QStringLiteral("%@ is in the wrong format in -[TLMAccountEntry initWithDictionary:]"), key);
        return std::nullopt;
    }
    return *found;
}

} // namespace

void TLMAccountEntry::initWithDictionary(const QVariantMap &dictionary)
{
    if (dictionary.isEmpty())
        return;
    // The date, identifier and flags are written below without their setters.
    balanceInputsChangedFrom(INT32_MIN);
    if (const auto value = requiredValue(dictionary, dateKey, Kind::Number))
        m_date = QVIntegerFromNumber<int32_t>(*value, m_date, "entry date");
    if (const auto value = requiredValue(dictionary, ideeKey, Kind::Data))
        m_idee = asUIID(value->toByteArray());
    if (const auto value = requiredValue(dictionary, checkNumberKey, Kind::Number))
        m_checkNumber = QVIntegerFromNumber<int32_t>(*value, m_checkNumber, "check number");
    if (const auto value = requiredValue(dictionary, entryFlagsKey, Kind::Number))
        // A bit set: one stored as an unsigned 32-bit number keeps its bits, as it always did.
        storeFlags(int32_t(uint32_t(QVIntegerFromNumber<int64_t>(*value, m_entryFlags, "entry flags"))));
    // The links of an entry that is no transfer are stale: keep the fresh null identifiers.
    if (isLinked()) {
        if (const auto value = optionalValue(dictionary, linkedEntryKey, Kind::Data))
            m_linkedEntry = asUIID(value->toByteArray());
        if (const auto value = optionalValue(dictionary, linkedAccountKey, Kind::Data))
            m_linkedAccount = asUIID(value->toByteArray());
    }
    if (const auto value = optionalValue(dictionary, linkedExchangedAmountKey, Kind::Number))
        setLinkedExchangedAmount(value->toDouble());
    if (const auto value = requiredValue(dictionary, descriptionKey, Kind::String))
        setDescription(value->toString());
    if (const auto value = optionalValue(dictionary, typeKey, Kind::Data))
        m_type = asUIID(value->toByteArray());
    if (const auto value = optionalValue(dictionary, categoryKey, Kind::Data))
        storeCategory(asUIID(value->toByteArray()));
    if (const auto value = requiredValue(dictionary, amountKey, Kind::Number))
        setAmount(value->toDouble());
    if (const auto value = requiredValue(dictionary, toFromKey, Kind::String))
        setToFrom(value->toString());

    const auto notes = dictionary.constFind(notesKey);
    if (notes != dictionary.constEnd()) {
        if (hasKind(*notes, Kind::String))
            setNotes(notes->toString());
        else
            QVLog(QStringLiteral("notes are in the wrong format in -[TLMAccountEntry initWithDictionary:]"));
    }

    if (dictionary.contains(checkAddressKey))
        m_checkAddress = asUIID(dictionary.value(checkAddressKey).toByteArray());

    const QVariant lines = dictionary.value(splitLineItemsKey);
    if (lines.typeId() == QMetaType::QVariantList) {
        // An element that is no dictionary holds no line; taking it as an empty one would change
        // the entry's amount.
        for (const QVariant &line : lines.toList()) {
            if (line.typeId() == QMetaType::QVariantMap)
                addSplitLineItem(std::make_shared<TLMAccountEntrySplitLineItem>(line.toMap()));
        }
    }

    if (dictionary.contains(modifiedDateKey))
        setModifiedDate(dictionary.value(modifiedDateKey).toDouble());
    if (dictionary.contains(userModifiedDateKey))
        setUserModifiedDate(dictionary.value(userModifiedDateKey).toDouble());
    // Absent, the created date reads as 0: a record read back from a row without the column (a
    // schedule) was not made at the time of the load.
    setCreatedDate(dictionary.value(createdDateKey).toDouble());

    const QVariant importData = dictionary.value(importIdentificationDataKey);
    if (importData.typeId() == QMetaType::QVariantMap) {
        const TLMImportIdentificationData data(importData.toMap());
        setImportIdentificationData(&data);
    }
}

QVariantMap TLMAccountEntry::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(dateKey, m_date);
    dictionary.insert(ideeKey, dataWithUIID(m_idee));
    dictionary.insert(checkNumberKey, m_checkNumber);
    dictionary.insert(entryFlagsKey, m_entryFlags);
    dictionary.insert(typeKey, dataWithUIID(m_type));
    dictionary.insert(categoryKey, dataWithUIID(m_category));
    dictionary.insert(amountKey, amount());
    dictionary.insert(descriptionKey, m_description);
    dictionary.insert(toFromKey, m_toFrom);
    if (!m_notes.isEmpty())
        dictionary.insert(notesKey, m_notes);
    dictionary.insert(checkAddressKey, dataWithUIID(m_checkAddress));
    if (isLinked()) {
        dictionary.insert(linkedEntryKey, dataWithUIID(m_linkedEntry));
        dictionary.insert(linkedAccountKey, dataWithUIID(m_linkedAccount));
    }
    dictionary.insert(linkedExchangedAmountKey, m_linkedExchangedAmount);
    if (!m_splitLineItems.isEmpty()) {
        QVariantList lines;
        for (const auto &line : m_splitLineItems)
            lines.append(line->asDictionary());
        dictionary.insert(splitLineItemsKey, lines);
    }
    dictionary.insert(modifiedDateKey, m_modifiedDate);
    dictionary.insert(userModifiedDateKey, m_userModifiedDate);
    dictionary.insert(createdDateKey, m_createdDate);
    if (m_importIdentificationData)
        dictionary.insert(importIdentificationDataKey, m_importIdentificationData->asDictionary());
    return dictionary;
}
