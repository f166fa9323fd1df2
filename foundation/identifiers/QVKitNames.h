// Unique names, new UUIDs and the check-mark text: small value helpers of the kit.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// A name equal (ignoring case) to none of `names`. A trailing number word counts as the counter to
// start from ("Account 3" tries "Account" first, then "Account 3", "Account 4"...); otherwise the
// candidates are the name, then "name 1", "name 2"... A null name answers null.
QString QVUniqueNameAmongNames(const QString &name, const QStringList &names);

// The 36-character upper-case text of a new random UUID.
QString QVCreateUUIDString();
std::array<uint8_t, 16> QVCreateUUIDBytes();
bool QVUUIDBytesEqual(const uint8_t *a, const uint8_t *b);

// The one-character text U+2713.
const QString &QVCheckMarkString();
