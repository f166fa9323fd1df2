// Whether a path lies in a trash folder: any folder named ".Trash" or ".Trash-<uid>" (the old
// platform's and the freedesktop per-volume trash folders) and the home trash of the freedesktop
// trash specification ($XDG_DATA_HOME/Trash). Opening and closing refuse documents there.
#pragma once

#include <QString>

[[nodiscard]] bool TLMPathIsInTrash(const QString &path);
