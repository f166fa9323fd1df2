// Watching the syncs and renames of the file operations in tests, and making some of them fail.
#pragma once

#include "foundation/files/QVFileManagerPrivate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <mutex>

// While it lives, records every sync and rename of the file operations, in order. `before` is
// called first at each step (a test looks at the files as they are then) and may answer an errno
// that makes the step fail.
class FileStepRecorder
{
public:
    using FileStep = QVFileManagerPrivate::FileStep;
    struct Step
    {
        FileStep step;
        QString path;
    };

    explicit FileStepRecorder(std::function<int(FileStep, const QString &)> before = {})
    {
        QVFileManagerPrivate::setFileStepHook([this, before](FileStep step, const QString &path) {
            {
                std::lock_guard guard(m_lock);
                m_steps.append({step, path});
            }
            return before ? before(step, path) : 0;
        });
    }
    ~FileStepRecorder() { QVFileManagerPrivate::setFileStepHook({}); }
    FileStepRecorder(const FileStepRecorder &) = delete;
    FileStepRecorder &operator=(const FileStepRecorder &) = delete;

    QList<Step> steps() const
    {
        std::lock_guard guard(m_lock);
        return m_steps;
    }

    // The paths of the steps of one kind, in order.
    QStringList paths(FileStep step) const
    {
        QStringList paths;
        for (const Step &s : steps()) {
            if (s.step == step)
                paths.append(s.path);
        }
        return paths;
    }

    // Where the first step of that kind on that path came, or -1.
    qsizetype indexOf(FileStep step, const QString &path) const
    {
        const QList<Step> all = steps();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].step == step && all[i].path == path)
                return i;
        }
        return -1;
    }

private:
    mutable std::mutex m_lock;
    QList<Step> m_steps;
};

// A `before` for FileStepRecorder that fails every rename onto `path` (EIO): nothing can take the
// file's place, so a repair of it cannot finish and the file stays as it was.
inline std::function<int(QVFileManagerPrivate::FileStep, const QString &)>
refuseRenamesOnto(const QString &path)
{
    return [path](QVFileManagerPrivate::FileStep step, const QString &destination) {
        return step == QVFileManagerPrivate::FileStep::Rename && destination == path ? EIO : 0;
    };
}
