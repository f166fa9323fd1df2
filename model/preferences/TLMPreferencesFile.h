// The preferences file: "Tallomir 2 Preferences" in the product's folder, a property list of the
// preferences' dictionary plus "appVersion". It is read once at launch and written whole at quit
// and when the preferences sheet saves; two older locations are read when it is missing.
#pragma once

#include "foundation/diagnostics/QVError.h"
#include "model/preferences/TLMPreferences.h"

#include <QString>
#include <QStringList>

namespace TLMPreferencesFile {

// Where the preferences are looked for, in order: the current file (TLMPreferencesFilePath), then
// "~/Library/Preferences/Quorvex/Tallomir 2 Preferences" and ".../Tallomir Preferences".
QStringList candidatePaths();

// Fills `preferences` (initWithDictionary) from the first of `paths` that holds a property list
// (of either format) whose root is a dictionary, and answers its path. Files that are missing or
// hold anything else are passed over; with none the preferences keep their defaults and the
// answer is null. Nothing is shown: what is passed over is logged.
QString load(TLMPreferences &preferences, const QStringList &paths = candidatePaths());

// Raises highestBundleVersion to this build's number, then writes the preferences' dictionary with
// "appVersion" ("<short version> (<build>)") to `path` as an XML property list, atomically (a failed
// write leaves the old file whole) and readable by the user alone (0600), since it names the last
// document. False, with the reason in `error`, when it fails.
[[nodiscard]] bool save(TLMPreferences &preferences, QVError *error = nullptr,
                        const QString &path = QString());

} // namespace TLMPreferencesFile
