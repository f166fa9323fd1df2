// Writing and reading small files in tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes `contents` to a new file at `path`; false when it cannot.
inline bool writeTestFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// The whole contents of the file at `path`; empty when it cannot be read.
inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
