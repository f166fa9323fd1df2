// The address book the contacts picker lists: there is no system address book here, so it is every
// vCard file (*.vcf) of one folder, read with QVVCardReader. A folder with no readable card file is
// no address book at all. The files and the folder are watched, and any change is told to the
// change handler on the thread the book lives on.
#pragma once

#include "platform/QVVCardReader.h"

#include <QFileSystemWatcher>

#include <functional>

class QVAddressBook
{
public:
    // The name ordering that puts the first name first; any other value puts the last name first.
    static constexpr qint64 firstNameFirst = 32;
    static constexpr qint64 lastNameFirst = 16;
    // The user default holding another ordering than the first name first.
    static inline const QString nameOrderingKey = QStringLiteral("contactsNameOrdering");

    // Reads the folder's cards at once and watches it. `log` hears of every skipped line (one
    // line each) and of files that cannot be read.
    QVAddressBook(const QString &folder, QVVCardReader::LogSink log);
    QVAddressBook(const QVAddressBook &) = delete;
    QVAddressBook &operator=(const QVAddressBook &) = delete;

    QString folder() const { return cardFolder; }
    // Whether at least one card file could be read.
    bool isAvailable() const { return available; }
    // Everyone of every file, the files in name order, each in its own order.
    const QList<QVVCardPerson> &people() const { return everyone; }
    // Reads the folder again.
    void reload();

    // firstNameFirst unless the user default "contactsNameOrdering" holds another value.
    static qint64 defaultNameOrdering();

    // Called whenever a card file or the folder changes on disk.
    void setChangeHandler(std::function<void()> handler) { changed = std::move(handler); }

private:
    void announceChange();
    void watchFiles(const QStringList &paths);

    QString cardFolder;
    QVVCardReader::LogSink logSink;
    std::function<void()> changed;
    QFileSystemWatcher watcher;
    QList<QVVCardPerson> everyone;
    bool available = false;
};
