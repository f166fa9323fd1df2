// Whether a path lies in a trash folder: any folder named ".Trash" or ".Trash-<uid>" (the
// per-volume trash folders of desktops) and the desktop's home trash ($XDG_DATA_HOME/Trash).
// Opening and closing refuse documents there.
#pragma once

#include <QString>

[[nodiscard]] bool TLMPathIsInTrash(const QString &path);
