// The product's own folder tree (preferences file, user check templates, automatic backups, the
// first document's default location) and the version text that the preferences file and damaged-
// document reports carry. On Linux the tree lives in the XDG data home (~/.local/share), which
// takes the place of the per-user application-support folder.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>

// The data home: $XDG_DATA_HOME, else ~/.local/share; read once and kept. Ends with "/".
QString TLMContainerDataFolder();
// <data home>/Quorvex Software, Inc.
QString TLMMakerApplicationSupportFolder();
// <maker folder>/Tallomir 2
QString TLMApplicationSupportFolder();
// <product folder>/Backups
QString TLMBackupsFolder();
// <product folder>/Tallomir 2 Preferences
QString TLMPreferencesFilePath();

// Makes the maker's folder, the product folder and its "Backups" folder, each private to the user
// (QVMakePrivateFolder: 0700, an existing one tightened). False, with the reason in `error`, when
// one of them cannot be had.
[[nodiscard]] bool TLMMakeApplicationFolders(QVError *error = nullptr);

// "<short version> (<bundle version>)", from the build's version numbers.
QString TLMAppVersionString();
// The same text for given versions; the bundle version counts by its integer value.
QString TLMAppVersionString(const QString &shortVersion, const QString &bundleVersion);
