// The file that a replacement took the name of, held open past the rename. A rename over the last
// name of a file gives its space back there and then, which for a large file takes about as long
// as syncing it; held, the rename ends at once and the space goes back when the hold ends, after
// the caller has told whoever waits for the replacement.
#pragma once

#include <QByteArray>

class QVReplacedFile
{
public:
    QVReplacedFile() = default;
    ~QVReplacedFile();
    QVReplacedFile(QVReplacedFile &&other) noexcept;
    QVReplacedFile &operator=(QVReplacedFile &&other) noexcept;
    QVReplacedFile(const QVReplacedFile &) = delete;
    QVReplacedFile &operator=(const QVReplacedFile &) = delete;

    // Holds the file whose name `path` is now (not one a link there leads to); best effort: a file
    // that cannot be held is replaced all the same, only slower. Any file held before is let go.
    void hold(const QByteArray &path);
    [[nodiscard]] bool isHeld() const { return m_descriptor >= 0; }
    // Lets the file go: its space goes back once no name and no one else holds it.
    void release();

private:
    int m_descriptor = -1;
};
