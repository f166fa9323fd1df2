// The check of a password reset: the program shows a challenge naming the document and the day,
// the maker's support answers it with a response, and a response that fits removes the document's
// passwords. The challenge is "1-1-<documentID>-<date number>" (format 1, edition 1); the response is
// the first 20 bytes of HMAC-SHA-256 over the challenge's UTF-8 text, keyed with the setting
// `passwordResetKey` (hexadecimal), written as 40 hexadecimal digits. The key lives only with whoever
// runs the support service and in the settings of a program that accepts its responses: without it
// no response fits, and the reset is not offered.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace TLMPasswordResetScheme {

// The user default that holds the key.
inline constexpr const char *keyDefault = "passwordResetKey";

QString challenge(const QString &documentID, int32_t date);
// The key of this installation; empty when none is set or the setting is not wholly hexadecimal.
QByteArray key();
bool isAvailable();
// The response that fits `challenge` under `key` (40 lower-case hexadecimal digits).
QString response(const QString &challenge, const QByteArray &key);
// Whether the typed text, once white space and line ends around it are gone, is the response to
// `challenge` under this installation's key; letters in either case. Compared in constant time.
bool fits(const QString &typed, const QString &challenge);

} // namespace TLMPasswordResetScheme
