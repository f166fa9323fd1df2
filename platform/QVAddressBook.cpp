/*
 * Loads every vCard file of a folder into one list of people and watches the folder and its files.
 * A change on disk only calls the change handler; the list stays as it was until reload is called.
 * Each reload starts from nothing and then renews the file watches to match the folder.
 */
#include "platform/QVAddressBook.h"

#include "platform/QVUserDefaults.h"

#include <QDir>
#include <QFile>

QVAddressBook::QVAddressBook(const QString &folder, QVVCardReader::LogSink log)
    : cardFolder(folder), logSink(log ? std::move(log) : [](const QString &) {})
{
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &watcher, [this](const QString &path) {
        // An editor that saves by replacing the file ends the watch on it: watch the new one.
        if (QFile::exists(path) && !watcher.files().contains(path))
            watcher.addPath(path);
        announceChange();
    });
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [this] { announceChange(); });
    reload();
}

void QVAddressBook::reload()
{
    everyone.clear();
    available = false;
    const QDir dir(cardFolder);
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.VCF")},
                                             QDir::Files | QDir::Readable, QDir::Name)) {
        const QString path = dir.filePath(name);
        // The path is kept before the size and open checks, so a file that is skipped now is still
        // watched and a later change to it is announced.
        paths.append(path);
        QFile file(path);
        if (file.size() > QVVCardReader::maximumFileBytes) {
            logSink(QStringLiteral("%1: file of over %2 bytes not read")
                        .arg(name)
                        .arg(QVVCardReader::maximumFileBytes));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            logSink(QStringLiteral("%1: %2").arg(name, file.errorString()));
            continue;
        }
        // Opening the file is enough: a file without a single person in it still makes the book
        // available.
        available = true;
        QList<QVVCardPerson> people = QVVCardReader::readCards(file.readAll(), name, logSink);
        if (everyone.isEmpty())
            everyone = std::move(people);
        else
            everyone.append(std::move(people));
    }
    watchFiles(paths);
}

void QVAddressBook::announceChange()
{
    if (changed)
        changed();
}

void QVAddressBook::watchFiles(const QStringList &paths)
{
    // QFileSystemWatcher warns when given an empty list, hence the checks here and before
    // addPaths.
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().contains(cardFolder) && QDir(cardFolder).exists())
        watcher.addPath(cardFolder);
    if (!paths.isEmpty())
        watcher.addPaths(paths);
}

qint64 QVAddressBook::defaultNameOrdering()
{
    const QVariant ordering = QVUserDefaults::objectForKey(nameOrderingKey);
    if (!ordering.isValid())
        return firstNameFirst;
    bool isNumber = false;
    const qint64 value = ordering.toLongLong(&isNumber);
    // A stored 32 gives first name first; 16, another number or text that is no number gives last
    // name first.
    return isNumber && value == firstNameFirst ? firstNameFirst : lastNameFirst;
}
