// An account's dictionary form comes from the property-list files of earlier versions, upgraded
// step by step before it is read. The input is read as a property list; a dictionary, whatever it
// holds, upgrades to the current version and becomes an account whose own dictionary reads back.
#include "FuzzSupport.h"

#include "model/accounts/TLMAccount.h"
#include "platform/QVPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant value = QVPropertyListFromData(fuzzBytes(data, size));
    if (value.typeId() != QMetaType::QVariantMap)
        return 0;
    QVariantMap dictionary = value.toMap();
    TLMAccount account;
    // Without a document there are no stored entries to read first.
    account.setEntries({});
    account.initWithDictionary(dictionary);
    fuzzCheck(dictionary.value(QStringLiteral("version")).toInt() == TLMAccount::currentVersion,
              "an upgraded dictionary has the current version");
    QVariantMap form = account.asDictionary();
    TLMAccount copy;
    copy.setEntries({});
    copy.initWithDictionary(form);
    fuzzCheck(copy.name() == account.name() && copy.entries().size() == account.entries().size(),
              "an account's copy has the account's name and entries");
    return 0;
}
