// The folder that holds this user's local sockets. Whoever makes a socket's name first gets what
// is sent to it, so a socket never goes in a folder that others may write to: it goes in the
// user's runtime folder, or without one in a folder made for it in the temporary folder, and only
// when that is a real folder of the user's own that no one else may enter.
#pragma once

#include <QString>

#include <sys/types.h>

namespace TLMPrivateSocketFolder {

// The folder for `user`'s sockets: the runtime folder ($XDG_RUNTIME_DIR) when `make` takes it, else
// "tallomir-<uid>" in the temporary folder when `make` takes that. Empty, with the reason logged,
// when neither is private.
QString path(uid_t user);

// Makes the folder at `path` when nothing is there (0700 whatever the umask; its parent must
// exist), then answers whether it is a real folder, not a link, owned by `user`, that only its
// owner may enter (mode 0700). A folder found otherwise is refused, not changed: others may have
// put something in it already. What is wrong goes to `reason`.
[[nodiscard]] bool make(const QString &path, uid_t user, QString *reason = nullptr);

} // namespace TLMPrivateSocketFolder
