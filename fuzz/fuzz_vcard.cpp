// vCard files come from other programs' address books and from anyone. The input is a card file's
// bytes. Whatever they are, the reader answers: every person has an identifier, no picture is over
// the limit, and no address has an empty line.
#include "FuzzSupport.h"

#include "platform/QVVCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    qsizetype logLines = 0;
    const QList<QVVCardPerson> people = QVVCardReader::readCards(
        bytes, QStringLiteral("fuzz.vcf"), [&logLines](const QString &) { ++logLines; });
    for (const QVVCardPerson &person : people) {
        fuzzCheck(!person.uniqueIdentifier.isEmpty(), "every person has an identifier");
        fuzzCheck(person.imageData.size() <= QVVCardReader::maximumPictureBytes,
                  "no picture is over the limit");
        for (const QStringList &address : person.addresses) {
            fuzzCheck(!address.isEmpty(), "an address has at least one line");
            for (const QString &line : address)
                fuzzCheck(!line.trimmed().isEmpty(), "an address has no empty line");
        }
    }
    fuzzCheck(logLines <= bytes.count('\n') + bytes.count('\r') + 1, "at most one log line per line");
    return 0;
}
