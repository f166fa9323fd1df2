// Volumes of every kind for the volume facts, without mounting anything: folders in a temporary
// folder stand for a FAT disk, an SMB share, an NFS share and a native disk, and a mount table
// naming them is what the file operations read while this lives. Everything else is on a native
// root.
#pragma once

#include "foundation/files/QVFileManagerPrivate.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestMountTable
{
public:
    // Extra volumes are named folders of the given file-system types, beside the four standard ones.
    explicit TestMountTable(const QList<std::pair<QString, QString>> &extra = {})
    {
        QList<std::pair<QString, QString>> volumes{{QStringLiteral("FATDISK"), QStringLiteral("vfat")},
                                                   {QStringLiteral("Share"), QStringLiteral("cifs")},
                                                   {QStringLiteral("Exports"), QStringLiteral("nfs4")},
                                                   {QStringLiteral("Home"), QStringLiteral("ext4")}};
        volumes += extra;
        QByteArray table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
        int id = 2;
        for (const auto &[name, type] : volumes) {
            QDir(m_root.path()).mkpath(name);
            const QString point = QFileInfo(m_root.filePath(name)).canonicalFilePath();
            table += QStringLiteral("%1 1 0:%1 / %2 rw - %3 //server/%4 rw\n")
                         .arg(id++)
                         .arg(escaped(point), type, name)
                         .toUtf8();
        }
        QVFileManagerPrivate::setMountTable(table);
    }
    ~TestMountTable() { QVFileManagerPrivate::setMountTable({}); }
    TestMountTable(const TestMountTable &) = delete;
    TestMountTable &operator=(const TestMountTable &) = delete;

    // The mount point of a volume, and a path inside it.
    QString volume(const QString &name) const { return QFileInfo(m_root.filePath(name)).canonicalFilePath(); }
    QString path(const QString &name, const QString &inside) const
    {
        return volume(name) + QLatin1Char('/') + inside;
    }
    QString fat() const { return volume(QStringLiteral("FATDISK")); }
    QString smb() const { return volume(QStringLiteral("Share")); }
    QString nfs() const { return volume(QStringLiteral("Exports")); }
    QString native() const { return volume(QStringLiteral("Home")); }

private:
    // The mount table writes blanks, tabs, new lines and backslashes in octal.
    static QString escaped(const QString &path)
    {
        QString out;
        for (const QChar c : path) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
                out += QStringLiteral("\\%1").arg(int(c.unicode()), 3, 8, QLatin1Char('0'));
            else
                out += c;
        }
        return out;
    }
    QTemporaryDir m_root;
};
