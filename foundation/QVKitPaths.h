// The maker's folders and the running program's temporary folder. The maker's support folder is
// "Quorvex Software, Inc." in the user's data home ($XDG_DATA_HOME, else ~/.local/share).
#pragma once

#include <QString>

QString QVMakerSupportDirectory();
// "Temporary Items" in the maker's support folder: the temporary folders of running programs.
QString QVMakerTemporaryItemsDirectory();
// This run's temporary folder (QVTemporaryDirectoryManager::temporaryDirectory).
QString QVTemporaryDirectory();
