// Access to a path the program cannot read and write. There is no sandbox here: what stands in
// for its access panel is a folder panel pointed at the path, after which the path is checked
// with access(2) again.
#pragma once

#include <QString>

// True when the path is readable and writable, at once or after the user confirmed the folder
// panel titled "Allow Access" (button "Allow") pointed at it. `message` is the panel's text; an
// empty one gives the standard "%@ needs to access this path to continue.  Click Allow to
// continue." with the application's name. A cancelled panel logs "The user denied access to %@.".
[[nodiscard]] bool ZARNConfirmSandboxPathAccess(const QString &path, const QString &message = QString());
