// The warning before a document is opened from, or saved to, a volume whose file system this
// system does not keep safe: a local disk formatted for another system, an SMB share, or a volume
// shared by any other protocol. Each of the three has its user default, which counts how often the
// advice was shown; -1 (the alert's "do not show this again" box) means never again. Callers ask
// only for a place off the native file systems (fileSystemTypeOfItemAtPathIsAppleNative).
#pragma once

#include <QString>
#include <QUrl>

// True to go on opening the document where it is ("Open Anyway"); false when the user wants it
// moved ("Move Document").
bool QVAdviseVolumeBeforeOpening(const QUrl &documentURL);
// True to go on saving at the place ("Continue"); false to go back and choose another ("Go Back").
bool QVAdviseVolumeBeforeSaving(const QUrl &locationURL);

// The user default of the advice for the volume of the path.
QString QVLocationAdviceDefaultsKey(const QString &path);
