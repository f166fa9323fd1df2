// The alert sounds the user can choose from: those of the system, the computer and the user, a
// later folder's sound taking the place of an earlier one of the same file name.
#pragma once

#include <QStringList>

// The sound folders read, in order: the system's, the computer's and the user's ("~" expanded).
QStringList ZARNSystemSoundFolders();
// Points the folders elsewhere until called again with an empty list (tests).
void ZARNSetSystemSoundFoldersForTesting(const QStringList &folders);

// The absolute paths of the sounds of the folders, sorted by ZARNUnicodeCompare. A folder that
// cannot be read adds nothing.
QStringList ZARNSystemSoundPaths();
