// Zip archives come from outside: a backup the user picks. The input is written to a file and
// extracted. Whatever the archive says, extraction writes only inside the folder it makes: the
// items it answers lie in that folder, nothing in it is a link or a special file, and once the
// answer goes, the run's home folder, which holds the temporary folder, is exactly as it was.
#include "FuzzSupport.h"

#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

namespace {

// Every item below the folder, links not followed, with a mark for those that are plain files or folders.
std::set<std::string> treeOf(const QString &folder, bool *onlyPlainItems = nullptr)
{
    std::set<std::string> items;
    std::error_code error;
    const std::filesystem::path root = QFile::encodeName(folder).toStdString();
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::file_type type = it->symlink_status(error).type();
        if (onlyPlainItems && type != std::filesystem::file_type::regular &&
            type != std::filesystem::file_type::directory)
            *onlyPlainItems = false;
        items.insert(it->path().string());
    }
    return items;
}

QString archivePath()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("archive.zip"));
}

// The home folder once the run's temporary folder is made, before any archive is extracted.
const std::set<std::string> &homeBefore()
{
    static const std::set<std::string> tree = [] {
        fuzzCheck(!QVTemporaryDirectory().isEmpty(), "the run's temporary folder can be made");
        return treeOf(fuzzHome());
    }();
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::set<std::string> &before = homeBefore();
    QFile file(archivePath());
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(fuzzBytes(data, size)) == qint64(size),
              "the archive file can be written");
    file.close();

    QVError error;
    {
        const auto extracted =
            QVNSFileManagerAdditions::contentsOfFileArchiveAtPath(archivePath(), true, &error);
        fuzzCheck(extracted != nullptr, "extraction always answers a list");
        const QString folder = extracted->parentFolder();
        for (const QString &path : extracted->filePaths())
            fuzzCheck(!folder.isEmpty() && path.startsWith(folder + QLatin1Char('/')),
                      "an extracted item lies in the extraction folder");
        if (!folder.isEmpty()) {
            bool onlyPlainItems = true;
            std::ignore = treeOf(folder, &onlyPlainItems);
            fuzzCheck(onlyPlainItems, "extraction makes only plain files and folders");
        }
    }
    fuzzCheck(treeOf(fuzzHome()) == before, "extraction leaves nothing behind outside its folder");
    return 0;
}
