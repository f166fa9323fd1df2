// An automatic backup may have been changed by anyone who can write the backups folder, or come
// from another device. The input is one backup of an open document: a zip archive, or a package
// folder laid out item by item (see `layOut`), with files, folders, pipes, and links to the
// document's own files or to a database outside it. The restore runs and the user agrees to what
// it offers. Whatever the backup holds, the document's databases stay plain files (a restored one
// is the same in both places), the database outside the document is byte for byte as it was, a
// missing file that a link names is never made, and the restore leaves nothing behind in the
// run's temporary folder.
//
// The input's first byte says what the backup is:
//   'Z'  the rest is the zip archive "<name>.tlaccounts.zip";
//   'L'  the package is a link to a folder elsewhere that holds the layout of the rest;
//   'T'  the package is a link to the target that the rest names (as a link item's content does);
//   'F'  the package is a pipe;
//   any other byte: the package is a folder holding the layout of the rest.
// The layout is a list of items, each a kind byte, the name's length (1 byte), the name (a path
// within the package), the content's length (2 bytes, big-endian) and the content:
//   'f'  a file of the content;
//   'd'  a folder;
//   'p'  a pipe;
//   'l'  a link to the content: one of the names "@outside" (the database outside the document),
//        "@outside-folder" (its folder), "@database" (the document's database), "@document" (its
//        package), "@working" (its working database) and "@missing" (a file that is not there),
//        or a relative path with no ".." in it;
//   'h'  a hard link to the file that the content names, as for 'l';
//   'v'  a usable backup database, the content's first 3 bytes (big-endian) an offset at which the
//        rest of the content is written over it; another 'v' of the same name writes over it again.
// An item that would be made through a link or over another item, or whose name leaves the
// package, is passed over: the layout itself never writes outside its folder.
#include "FuzzSupport.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrl>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

const QString identity = QStringLiteral("3C9A5E71-4B2D-4F8E-A6C0-1D7B9E2F5A83");
const QString backupName = QStringLiteral("Accounts_7_20_2026_1.0.tlaccounts");

// The user agrees to every restore offered.
struct Agreeing : QVPrompter
{
    qint64 prompt(const QVPrompt &) override { return 0; }
};

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

std::optional<mode_t> kindOf(const QByteArray &path)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_mode & S_IFMT;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeNewFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(contents) == contents.size(),
              "the run's own files can be written");
}

// A database of the program's layout holding one account, at a data version.
QByteArray databaseBytes(const QString &folder, const char *account, int dataVersion)
{
    const QString path = QDir(folder).filePath(QStringLiteral("made.db"));
    std::ignore = QVFileManagerPrivate::removeItem(path);
    fuzzCheck(TLMCopyTemplateDatabaseToPath(path), "the template database can be copied");
    const QByteArray sql =
        QStringLiteral("UPDATE general SET appVersion='" TALLOMIR_VERSION
                       "', documentID='%1', dataVersion=%2;"
                       "INSERT INTO accounts (name,creator,number,version,currency,hidden) "
                       "VALUES ('%3',0,10001,28,'USD',0);")
            .arg(identity)
            .arg(dataVersion)
            .arg(QLatin1String(account))
            .toUtf8();
    sqlite3 *database = nullptr;
    const bool written = sqlite3_open(nativeName(path).constData(), &database) == SQLITE_OK &&
                         sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(database);
    fuzzCheck(written, "the run's databases can be made");
    const QByteArray bytes = contentsOf(path);
    std::ignore = QVFileManagerPrivate::removeItem(path);
    return bytes;
}

struct Setting;
const Setting &setting();

// The fixed files of the run, made once.
struct Setting
{
    QString document, package, packageDatabase, working;
    QString outsideFolder, outside, missing;
    QString scratch, backups;
    QByteArray documentDatabase, outsideDatabase, backupDatabase;

    Setting()
    {
        const QDir home(fuzzHome());
        document = home.filePath(QStringLiteral("Document"));
        package = QDir(document).filePath(QStringLiteral("Accounts.tlaccounts"));
        packageDatabase = QDir(package).filePath(QStringLiteral("Accounts.db"));
        working = QDir(document).filePath(QStringLiteral("working.db"));
        outsideFolder = home.filePath(QStringLiteral("Outside"));
        outside = QDir(outsideFolder).filePath(QStringLiteral("Outside.db"));
        missing = QDir(outsideFolder).filePath(QStringLiteral("Missing.db"));
        scratch = home.filePath(QStringLiteral("Scratch"));
        backups = QDir(TLMBackupsFolder()).filePath(QStringLiteral("Accounts (%1)").arg(identity));
        fuzzCheck(QDir().mkpath(document) && QDir().mkpath(outsideFolder),
                  "the run's own folders can be made");
        documentDatabase = databaseBytes(document, "Current", 28);
        backupDatabase = databaseBytes(document, "Backup", 28);
        // An older version, which the restore's upgrade would write through a link it followed.
        outsideDatabase = databaseBytes(outsideFolder, "Outside", 27);
        writeNewFile(outside, outsideDatabase);
        fuzzCheck(!QVTemporaryDirectory().isEmpty(), "the run's temporary folder can be made");
        // Names that are no text (which Qt cannot remove) go by their bytes, so that the run's
        // home folder goes at the end.
        std::atexit([] {
            std::ignore = QVFileManagerPrivate::removeItem(setting().backups);
            std::ignore = QVFileManagerPrivate::removeItem(setting().scratch);
        });
    }

    // What a link item's content names; nullopt for a name that could lead outside the run.
    std::optional<QByteArray> target(const QByteArray &name) const
    {
        static const QHash<QByteArray, QString Setting::*> named = {
            {"@outside", &Setting::outside},          {"@outside-folder", &Setting::outsideFolder},
            {"@database", &Setting::packageDatabase}, {"@document", &Setting::package},
            {"@working", &Setting::working},          {"@missing", &Setting::missing}};
        if (const auto it = named.constFind(name); it != named.cend())
            return nativeName(this->*(it.value()));
        if (name.isEmpty() || name.startsWith('/') || name.contains('\0') || name.split('/').contains(".."))
            return std::nullopt;
        return name;
    }
};

const Setting &setting()
{
    static const Setting fixed;
    return fixed;
}

// Reads the input front to back; every read past its end answers empty.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    QByteArray take(qsizetype count)
    {
        const QByteArray part = m_bytes.mid(m_at, count);
        m_at += count;
        return part;
    }
    uint32_t number(int size)
    {
        uint32_t value = 0;
        for (const char byte : take(size))
            value = value << 8 | uint8_t(byte);
        return value;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

// Whether the item's folders, made as needed, are all plain folders of the package: an item is
// never made through a link.
bool makeFoldersOf(const QByteArray &root, const QList<QByteArray> &components)
{
    QByteArray path = root;
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        path += '/' + components[i];
        const std::optional<mode_t> kind = kindOf(path);
        if (!kind && ::mkdir(path.constData(), 0755) != 0)
            return false;
        if (kind && *kind != S_IFDIR)
            return false;
    }
    return true;
}

void makeItem(const QByteArray &root, char kind, const QByteArray &name, const QByteArray &content)
{
    const QList<QByteArray> components = name.split('/');
    for (const QByteArray &component : components) {
        if (component.isEmpty() || component == "." || component == ".." || component.contains('\0'))
            return;
    }
    if (!makeFoldersOf(root, components))
        return;
    const QByteArray path = root + '/' + name;
    const std::optional<mode_t> existing = kindOf(path);
    if (kind == 'v') {
        // Written over only when it is a file of the package alone, never one a hard link shares.
        struct stat st = {};
        if (existing && (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1))
            return;
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW, 0644);
        if (file < 0)
            return;
        if (!existing)
            std::ignore =
                ::write(file, setting().backupDatabase.constData(), setting().backupDatabase.size());
        const uint32_t offset = Reader(content).number(3);
        const QByteArray patch = content.mid(3);
        std::ignore = ::pwrite(file, patch.constData(), patch.size(), off_t(offset));
        ::close(file);
        return;
    }
    if (existing)
        return;
    switch (kind) {
    case 'f': {
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (file >= 0) {
            std::ignore = ::write(file, content.constData(), content.size());
            ::close(file);
        }
        break;
    }
    case 'd':
        std::ignore = ::mkdir(path.constData(), 0755);
        break;
    case 'p':
        std::ignore = ::mkfifo(path.constData(), 0644);
        break;
    case 'l':
        if (const std::optional<QByteArray> target = setting().target(content))
            std::ignore = ::symlink(target->constData(), path.constData());
        break;
    case 'h':
        if (const std::optional<QByteArray> target = setting().target(content))
            std::ignore = ::link(target->constData(), path.constData());
        break;
    default:
        break;
    }
}

void layOut(const QString &folder, Reader &input)
{
    fuzzCheck(QDir().mkpath(folder), "the package's folder can be made");
    const QByteArray root = nativeName(folder);
    while (!input.atEnd()) {
        const char kind = char(input.number(1));
        const QByteArray name = input.take(input.number(1));
        const QByteArray content = input.take(input.number(2));
        makeItem(root, kind, name, content);
    }
}

// Puts the input's backup in the document's backups folder, made anew.
void makeBackup(const QByteArray &bytes)
{
    const Setting &s = setting();
    fuzzCheck(QVFileManagerPrivate::removeItem(s.backups) && QVFileManagerPrivate::removeItem(s.scratch) &&
                  QDir().mkpath(s.backups),
              "the backups folder can be made anew");
    Reader input(bytes);
    const char form = char(input.number(1));
    const QString package = QDir(s.backups).filePath(backupName);
    switch (form) {
    case 'Z':
        writeNewFile(package + QStringLiteral(".zip"), input.take(bytes.size()));
        break;
    case 'L':
        layOut(s.scratch, input);
        fuzzCheck(QFile::link(s.scratch, package), "the package can be a link");
        break;
    case 'T':
        if (const std::optional<QByteArray> target = s.target(input.take(bytes.size())))
            std::ignore = ::symlink(target->constData(), nativeName(package).constData());
        break;
    case 'F':
        fuzzCheck(::mkfifo(nativeName(package).constData(), 0644) == 0, "the package can be a pipe");
        break;
    default:
        layOut(package, input);
        break;
    }
}

// The document, opened anew from its own database.
std::unique_ptr<TLMAccountsDocument> openDocument()
{
    const Setting &s = setting();
    fuzzCheck(QVFileManagerPrivate::removeItem(s.package) && QVFileManagerPrivate::removeItem(s.working) &&
                  QDir().mkpath(s.package),
              "the document's package can be made anew");
    writeNewFile(s.packageDatabase, s.documentDatabase);
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setWorkingDatabasePath(s.working);
    QVDocumentStatus status;
    fuzzCheck(document->readFromURL(QUrl::fromLocalFile(s.package), QStringLiteral("Accounts"), &status),
              "the document opens");
    document->setOpeningState(TLMAccountsDocument::openingStateOpen);
    return document;
}

// Opening takes most of a run's time, so the document that a restore left as it was (checked byte
// for byte) serves the next input too; one that a restore wrote or closed is opened anew. Held for
// the whole run and never destroyed at its end.
std::unique_ptr<TLMAccountsDocument> &heldDocument()
{
    static auto *held = new std::unique_ptr<TLMAccountsDocument>();
    return *held;
}

QStringList temporaryItems()
{
    return QDir(QVTemporaryDirectory())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Setting &s = setting();
    static Agreeing user;
    QVSetPrompter(&user);
    QVErrorController::errorControllerForCurrentThread().removeAllErrors();

    std::unique_ptr<TLMAccountsDocument> &document = heldDocument();
    if (!document)
        document = openDocument();
    makeBackup(fuzzBytes(data, size));
    const QStringList temporaryBefore = temporaryItems();
    const QByteArray packageBefore = contentsOf(s.packageDatabase);
    const QByteArray workingBefore = contentsOf(s.working);

    const int32_t restored = document->restoreRecentAutomaticBackup();

    fuzzCheck(restored >= -1 && restored <= 1, "the restore answers 1, 0 or -1");
    fuzzCheck(temporaryItems() == temporaryBefore, "the restore leaves nothing in the temporary folder");
    if (restored != -1) {
        std::ignore = document->closeDatabase();
        document.reset();
    }
    fuzzCheck(kindOf(nativeName(s.package)) == S_IFDIR, "the document's package is a folder");
    fuzzCheck(kindOf(nativeName(s.packageDatabase)) == S_IFREG, "the document's database is a plain file");
    fuzzCheck(kindOf(nativeName(s.working)) == S_IFREG, "the working database is a plain file");
    if (restored == 1)
        fuzzCheck(contentsOf(s.packageDatabase) == contentsOf(s.working),
                  "a restored database is the same in the package and the working copy");
    if (restored == -1)
        fuzzCheck(contentsOf(s.packageDatabase) == packageBefore && contentsOf(s.working) == workingBefore,
                  "a backup that is not restored leaves the document's databases as they were");
    fuzzCheck(kindOf(nativeName(s.outside)) == S_IFREG && contentsOf(s.outside) == s.outsideDatabase,
              "the database outside the document is as it was");
    fuzzCheck(!kindOf(nativeName(s.missing)), "the missing file that a link names is never made");
    QVErrorController::errorControllerForCurrentThread().removeAllErrors();
    return 0;
}
