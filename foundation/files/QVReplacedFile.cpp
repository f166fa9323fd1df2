#include "foundation/files/QVReplacedFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

QVReplacedFile::~QVReplacedFile()
{
    release();
}

QVReplacedFile::QVReplacedFile(QVReplacedFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

QVReplacedFile &QVReplacedFile::operator=(QVReplacedFile &&other) noexcept
{
    if (this != &other) {
        release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

void QVReplacedFile::hold(const QByteArray &path)
{
    release();
    // A path descriptor keeps the file itself, needs no permission to read it, and never follows
    // a link at the last step.
    m_descriptor = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

void QVReplacedFile::release()
{
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
}
