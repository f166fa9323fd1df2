// The versions the user chose to skip: the user default "updateCheckSkippedVersions", a dictionary
// from a version text to the list of its builds that were skipped.
#pragma once

#include <QString>
#include <QVariantMap>

namespace QVUpdateSkippedVersions {

inline const QString defaultsKey = QStringLiteral("updateCheckSkippedVersions");

// The stored list; empty when there is none or it is not a dictionary.
QVariantMap skippedVersions();
bool contains(const QVariantMap &skipped, const QString &version, qint64 build);
// Adds the build under its version and stores the list; a build already there is not added again.
void addSkippedVersion(const QString &version, qint64 build);

} // namespace QVUpdateSkippedVersions
