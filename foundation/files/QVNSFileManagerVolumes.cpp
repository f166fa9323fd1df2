// Volume facts. Linux gives a file system's type as a magic number (statfs(2)); its name, its
// mount point and the device it is mounted from come from the mount table of this process.

#include "foundation/files/QVNSFileManagerAdditions.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// Answers questions about the volume a path is on by matching the path against the mount table. A
// path is first reduced to its nearest existing ancestor with links resolved, then the table is
// searched for the mount that holds it, and type, mount point and source come from that one entry.
// Several functions call statfs(2) first, to learn whether the path or its volume can be reached.
// The table is either one handed in or the kernel's own, which is cached; each has its own mutex,
// and this one guards the table handed in.
std::mutex mountTableLock;
// Returns a reference to shared state, so callers hold mountTableLock while they use it. Empty
// means that no table was given.
QByteArray &givenMountTable()
{
    static QByteArray table;
    return table;
}

QByteArray readMountTable()
{
    {
        std::lock_guard guard(mountTableLock);
        if (!givenMountTable().isEmpty())
            return givenMountTable();
    }
    // Read again only when the kernel says a mount came or went: it marks an open mount table
    // with a priority event then. A save asks for its volume's facts several times.
    static std::mutex cacheLock;
    static int watched = -1;
    static QByteArray cached;
    std::lock_guard guard(cacheLock);
    // The descriptor stays open for good, because the kernel keeps track of which changes were
    // seen for each open file. A newly opened one would not report a mount made before it.
    if (watched < 0)
        watched = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // Without a descriptor there is no way to hear of changes, so the table is read afresh and not
    // cached. The next call tries the open again.
    if (watched < 0) {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    }
    pollfd changes{watched, POLLPRI, 0};
    // The zero timeout makes this return at once. A failed poll gives -1 and counts as a change,
    // which costs only another read. Polling uses up the event, so it must come before the read: a
    // mount made in between is then reported by the next call, where the other order could lose
    // it.
    const bool changed = ::poll(&changes, 1, 0) != 0;
    if (!cached.isEmpty() && !changed)
        return cached;
    QByteArray table;
    char buffer[16384];
    ssize_t read = ::pread(watched, buffer, sizeof buffer, 0);
    // Explicit offsets start each reading at the top of the table, wherever earlier ones ended.
    // Short reads are normal here: after 4000 bytes the next read starts at offset 4000, and only
    // 0 means the end.
    for (off_t offset = 0; read > 0; read = ::pread(watched, buffer, sizeof buffer, offset)) {
        table.append(buffer, read);
        offset += read;
    }
    // A read that failed midway is not cached. The change event is already used up, so a partial
    // table would otherwise stay until the next mount change.
    cached = read == 0 ? table : QByteArray();
    return table;
}

struct MountEntry
{
    QString mountPoint;
    QString type;
    QString source;
};

// Mount-table fields escape spaces, tabs, new lines and backslashes as octal.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. In "/mnt/My\040Disk" the digits 040 are 32
        // in octal, a space, giving "/mnt/My Disk".
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                // Skips the three digits; the loop's own step passes the backslash. When the
                // digits are not octal, the backslash is kept as it is.
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoding waits until the end because escapes stand for bytes, not characters.
    return QFile::decodeName(out);
}

// The deepest existing folder or item on the way to `path`, with links resolved.
QString existingCanonicalAncestor(const QString &path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // canonicalFilePath() is empty for what does not exist, so the path loses its last part until
    // something does. For "/srv/data/new/a.txt" without the folder "new", the answer is
    // "/srv/data", if that is no link.
    while (!current.isEmpty()) {
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        // The parent of "/" is "/" again, so the loop would not end without this.
        if (current == QStringLiteral("/"))
            break;
        current = QFileInfo(current).path();
    }
    return QStringLiteral("/");
}

// The mount with the longest mount point that contains the path; a later mount over the same
// point hides an earlier one.
MountEntry mountEntryForPath(const QString &path)
{
    const QString target = existingCanonicalAncestor(path);
    // Stands when no line matches: the root, with type and source empty.
    MountEntry best{QStringLiteral("/"), QString(), QString()};
    qsizetype bestLength = -1;
    for (const QByteArray &line : readMountTable().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of fields before the lone "-" varies, so type and source are found from it.
        // In "36 35 98:0 / /mnt/usb rw - ext4 /dev/sdb1 rw" field 4 is the mount point, the
        // separator is field 6, and type and source are fields 7 and 8. The empty piece after the
        // last new line fails the size test.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 0 || separator + 2 >= fields.size())
            continue;
        const QString mountPoint = unescapeMountField(fields[4]);
        // The added slash keeps "/mnt/usb" from claiming "/mnt/usb2/a". The root is tested apart,
        // since "//" would match nothing.
        const bool contains = mountPoint == QStringLiteral("/") || target == mountPoint ||
                              target.startsWith(mountPoint + QLatin1Char('/'));
        if (contains && mountPoint.size() >= bestLength) {
            bestLength = mountPoint.size();
            best = {mountPoint, QString::fromUtf8(fields[separator + 1]),
                    unescapeMountField(fields[separator + 2])};
        }
    }
    return best;
}

// statfs of the path, else of its volume (the path may not exist yet); a failure is logged.
[[nodiscard]] bool statfsOfPathOrVolume(const QString &path, struct statfs *info, QString *statted)
{
    *statted = path;
    if (!path.isEmpty() && ::statfs(QFile::encodeName(path).constData(), info) == 0)
        return true;
    *statted = QVNSFileManagerAdditions::volumeOfItemAtPath(path);
    if (::statfs(QFile::encodeName(*statted).constData(), info) == 0)
        return true;
    // Saved first, because building the log message may change errno.
    const int code = errno;
    QVLog(QStringLiteral("Couldn't stat %@ (%s) (%i)"), *statted, std::strerror(code), code);
    return false;
}

bool isNetworkFileSystem(const QString &type, long magic)
{
    static const QStringList networkTypes{
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),        QStringLiteral("smbfs"),      QStringLiteral("ncpfs"),
        QStringLiteral("afs"),         QStringLiteral("ceph"),       QStringLiteral("glusterfs"),
        QStringLiteral("9p"),          QStringLiteral("davfs"),      QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.davfs2")};
    constexpr long nfsMagic = 0x6969, smbMagic = 0x517B, smb2Magic = 0xFE534D42, cifsMagic = 0xFF534D42;
    // Either sign is enough: the magic number still answers when the table gave no type or one not
    // listed.
    return networkTypes.contains(type) || magic == nfsMagic || magic == smbMagic ||
           magic == long(smb2Magic) || magic == long(cifsMagic);
}

} // namespace

// An empty table brings back the kernel's.
void QVFileManagerPrivate::setMountTable(const QByteArray &mountInfo)
{
    std::lock_guard guard(mountTableLock);
    givenMountTable() = mountInfo;
}

// Names must match exactly, so an empty type, as after a failed lookup, is not native.
bool QVFileSystemTypeIsNative(const QString &type)
{
    static const QStringList nativeTypes{
        QStringLiteral("ext2"),     QStringLiteral("ext3"),     QStringLiteral("ext4"),
        QStringLiteral("xfs"),      QStringLiteral("btrfs"),    QStringLiteral("tmpfs"),
        QStringLiteral("zfs"),      QStringLiteral("f2fs"),     QStringLiteral("jfs"),
        QStringLiteral("reiserfs"), QStringLiteral("bcachefs"), QStringLiteral("overlay")};
    return nativeTypes.contains(type);
}

namespace QVNSFileManagerAdditions {

QString fileSystemFormatDescriptionOfItemAtPath(const QString &path)
{
    static const QHash<QString, QString> descriptions{
        {QStringLiteral("ext2"), QStringLiteral("Linux ext2")},
        {QStringLiteral("ext3"), QStringLiteral("Linux ext3")},
        {QStringLiteral("ext4"), QStringLiteral("Linux ext4")},
        {QStringLiteral("xfs"), QStringLiteral("XFS")},
        {QStringLiteral("btrfs"), QStringLiteral("Btrfs")},
        {QStringLiteral("tmpfs"), QStringLiteral("Memory (tmpfs)")},
        {QStringLiteral("overlay"), QStringLiteral("Overlay")},
        {QStringLiteral("vfat"), QStringLiteral("MS-DOS (FAT)")},
        {QStringLiteral("exfat"), QStringLiteral("ExFAT")},
        {QStringLiteral("ntfs"), QStringLiteral("Windows NT File System (NTFS)")},
        {QStringLiteral("ntfs3"), QStringLiteral("Windows NT File System (NTFS)")},
        {QStringLiteral("nfs"), QStringLiteral("NFS")},
        {QStringLiteral("nfs4"), QStringLiteral("NFS")},
        {QStringLiteral("cifs"), QStringLiteral("SMB (Windows file sharing)")},
        {QStringLiteral("smb3"), QStringLiteral("SMB (Windows file sharing)")}};
    const QString type = mountEntryForPath(path).type;
    if (type.isEmpty())
        return QCoreApplication::translate("QuorvexKit", "Unknown");
    // A type without a description is shown by its own name, so "fuseblk" stays "fuseblk".
    return descriptions.value(type, type);
}

QString fileSystemFormatDescriptionOfItemAtURL(const QUrl &url)
{
    // A URL that names no local item has no volume; an empty path would name the current folder's.
    if (!url.isLocalFile())
        return QCoreApplication::translate("QuorvexKit", "Unknown");
    return fileSystemFormatDescriptionOfItemAtPath(url.toLocalFile());
}

QString fileSystemTypeOfItemAtPath(const QString &path)
{
    struct statfs info = {};
    QString statted;
    if (!statfsOfPathOrVolume(path, &info, &statted))
        return QString();
    // Looks up the path that answered statfs, which may be the volume instead of the item.
    return mountEntryForPath(statted).type;
}

bool fileSystemTypeOfItemAtPathIsAppleNative(const QString &path)
{
    return QVFileSystemTypeIsNative(fileSystemTypeOfItemAtPath(path));
}

// Unlike the type lookup, this does not fall back to the volume: the item itself must be
// reachable, else the result is empty.
QString fileSystemBSDDeviceOfItemAtPath(const QString &path)
{
    struct statfs info = {};
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0) {
        QVLog(QStringLiteral("Couldn't stat %@ (%i)"), path, errno);
        return QString();
    }
    return mountEntryForPath(path).source;
}

QString volumeOfItemAtPath(const QString &path)
{
    // Must not go through statfsOfPathOrVolume, which calls this function for its fallback. It has
    // no failure result; with no match it gives "/".
    return mountEntryForPath(path).mountPoint;
}

bool volumeOfItemAtPathHasUniqueID(const QString &path)
{
    struct statfs info = {};
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // A volume has an identity of its own when its device is listed by file-system UUID.
    const QString device = QFileInfo(mountEntryForPath(path).source).canonicalFilePath();
    if (device.isEmpty())
        return false;
    const QDir byUUID(QStringLiteral("/dev/disk/by-uuid"));
    // Both sides are compared with links resolved, since the mount table may name a device through
    // a link of its own. System is needed because the entries lead to block devices, which are not
    // regular files.
    for (const QFileInfo &link : byUUID.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == device)
            return true;
    }
    return false;
}

bool volumeOfItemAtPathIsLocal(const QString &path)
{
    struct statfs info = {};
    QString statted;
    // A volume that cannot be examined counts as not local.
    if (!statfsOfPathOrVolume(path, &info, &statted))
        return false;
    return !isNetworkFileSystem(mountEntryForPath(statted).type, long(info.f_type));
}

} // namespace QVNSFileManagerAdditions
