// Identifier and version texts arrive in documents, pasteboards and from the peer. The input is two
// texts separated by a NUL byte. Identifiers read from text or data; a text identifier of
// non-negative parts, and a version, reads back from its own text; version order is an order:
// equal to itself, and the same both ways round.
#include "FuzzSupport.h"

#include "foundation/diagnostics/QVSystemVersion.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/text/QVComboBoxCellAdditions.h"

#include <tuple>

using namespace QVUIIDAdditions;

namespace {

void readIdentifiers(const QByteArray &bytes)
{
    const QVUIID idee = asUIID(fuzzText(bytes));
    if (idee.creator >= 0 && idee.number >= 0)
        fuzzCheck(asUIID(stringFromUIID(idee)) == idee, "an identifier reads back from its text");
    std::ignore = asEncodedUIID(fuzzText(bytes));
    std::ignore = asUIID(bytes);
    std::ignore = asEncodedUIID(bytes);
}

void readVersion(const QString &text)
{
    const QVOperatingSystemVersionValue version = QVOperatingSystemVersionFromString(text);
    std::ignore = QVSystemVersionBCDFromVersion(version);
    if (version.majorVersion >= 0 && version.minorVersion >= 0 && version.patchVersion >= 0)
        fuzzCheck(QVOperatingSystemVersionFromString(QVStringFromOperatingSystemVersion(version)) == version,
                  "a version reads back from its text");
}

void compareVersions(const QString &a, const QString &b)
{
    using QVComboBoxCellAdditions::compareToVersionString;
    const int order = compareToVersionString(a, b);
    fuzzCheck(order >= -1 && order <= 1, "a version order is -1, 0 or 1");
    fuzzCheck(compareToVersionString(a, a) == 0, "a version is equal to itself");
    fuzzCheck(compareToVersionString(b, a) == -order, "two versions compare the same both ways round");
    fuzzCheck(QVComboBoxCellAdditions::compareToVersionString_Reversed(a, b) == -order,
              "the reversed version order is the other way round");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(fuzzBytes(data, size), 2);
    readIdentifiers(parts[0]);
    const QString a = fuzzText(parts[0]);
    const QString b = fuzzText(parts[1]);
    readVersion(a);
    compareVersions(a, b);
    return 0;
}
