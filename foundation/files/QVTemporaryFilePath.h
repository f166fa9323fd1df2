// A unique path in the run's temporary folder whose owner removes whatever lies there (a file
// or a whole folder) when it goes, even something another step moved to that path.
//
// The path is "<unique string>-<name>", so the caller's name and extension end the file name and
// two objects never share a path. `temporaryFilePathWithName` gives only the path: its owner is
// deleted when control next returns to the thread's event loop (the end of the current event on
// the main thread), so callers that need the file longer keep an object instead.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

class QVTemporaryFilePath : public QObject
{
public:
    explicit QVTemporaryFilePath(const QString &fileName);
    ~QVTemporaryFilePath() override;

    static std::unique_ptr<QVTemporaryFilePath> initWithFileName(const QString &fileName);
    // An object whose lifetime ends with the current event.
    static QVTemporaryFilePath *temporaryFilePathObjectWithName(const QString &fileName);
    [[nodiscard]] static QString temporaryFilePathWithName(const QString &fileName);

    QString filePath() const;
    void setFilePath(const QString &path);

private:
    mutable std::mutex m_lock;
    QString m_filePath;
};
