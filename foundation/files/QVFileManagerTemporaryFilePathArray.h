// A list of paths that owns the folder holding them: when the list goes, its parent folder goes
// with everything in it. The listed paths are not removed one by one, so a list without a parent
// folder leaves its files in place. Zip extraction hands its extracted items out in one of these.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QVFileManagerTemporaryFilePathArray
{
public:
    QVFileManagerTemporaryFilePathArray() = default;
    ~QVFileManagerTemporaryFilePathArray();
    QVFileManagerTemporaryFilePathArray(const QVFileManagerTemporaryFilePathArray &) = delete;
    QVFileManagerTemporaryFilePathArray &operator=(const QVFileManagerTemporaryFilePathArray &) = delete;

    static std::shared_ptr<QVFileManagerTemporaryFilePathArray> temporaryFilePathArray();

    qsizetype count() const { return m_filePaths.size(); }
    QString objectAtIndex(qsizetype index) const { return m_filePaths.at(index); }
    void addObject(const QString &path) { m_filePaths.append(path); }
    void replaceObjectAtIndex(qsizetype index, const QString &path) { m_filePaths[index] = path; }
    void removeLastObject() { m_filePaths.removeLast(); }
    void insertObject(const QString &path, qsizetype index) { m_filePaths.insert(index, path); }
    void removeObjectAtIndex(qsizetype index) { m_filePaths.removeAt(index); }

    QString filePathAtIndex(qsizetype index) const { return objectAtIndex(index); }
    void addFilePath(const QString &path) { addObject(path); }
    void replaceFilePathAtIndex(qsizetype index, const QString &path) { replaceObjectAtIndex(index, path); }
    void removeLastFilePath() { removeLastObject(); }
    void insertFilePath(const QString &path, qsizetype index) { insertObject(path, index); }
    void removeFilePathAtIndex(qsizetype index) { removeObjectAtIndex(index); }

    const QStringList &filePaths() const { return m_filePaths; }
    QString parentFolder() const { return m_parentFolder; }
    void setParentFolder(const QString &folder) { m_parentFolder = folder; }

private:
    QStringList m_filePaths;
    QString m_parentFolder;
};
