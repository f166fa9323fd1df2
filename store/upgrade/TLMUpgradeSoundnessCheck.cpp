#include "store/upgrade/TLMUpgradeSoundnessCheck.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "store/upgrade/TLMUpgradeSteps.h"

#include <QFile>

#include <sqlite3.h>

#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// Bytes 18 and 19 of a database's header: the file format versions for writing and reading, 1
// for a rollback journal. A file in write-ahead-log mode keeps pages in its log.
bool hasRollbackHeader(const QByteArray &bytes)
{
    return bytes.size() >= 100 && bytes.at(18) == 1 && bytes.at(19) == 1;
}

using MissingEntries = TLMUpgradeConnection::MissingEntries;

// PRAGMA quick_check on a database in memory made of `bytes`, which it only reads, through a
// connection set up as for any file the program did not write; before it, step 13's entries of
// missing accounts go to `missing` when it is given.
bool checkBytes(const QByteArray &bytes, std::promise<std::optional<MissingEntries>> *missing)
{
    sqlite3 *database = nullptr;
    const bool opened =
        sqlite3_open_v2(":memory:", &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        QVsqlite3_configureForeignDatabase(database) &&
        sqlite3_deserialize(database, "main",
                            reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData())),
                            bytes.size(), bytes.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
    if (missing) {
        MissingEntries entries;
        if (opened && TLMReadEntriesOfMissingAccounts(database, entries))
            missing->set_value(std::move(entries));
        else
            missing->set_value(std::nullopt);
    }
    const bool sound = opened && QVsqlite3_integrityCheck(database, QString(), true);
    sqlite3_close(database);
    return sound;
}

} // namespace

TLMUpgradeSoundnessCheck::TLMUpgradeSoundnessCheck(const QString &path, bool readMissingEntries)
    : m_path(path)
{
    for (const char *beside : {"-journal", "-wal"}) {
        if (QFile::exists(path + QLatin1String(beside)))
            return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return;
    m_bytes = file.readAll();
    if (m_bytes.size() != file.size() || !hasRollbackHeader(m_bytes)) {
        m_bytes.clear();
        return;
    }
    try {
        std::promise<std::optional<MissingEntries>> missing;
        if (readMissingEntries)
            m_missingEntries = missing.get_future().share();
        m_answer = std::async(std::launch::async,
                              [bytes = m_bytes, readMissingEntries, missing = std::move(missing)]() mutable {
                                  return checkBytes(bytes, readMissingEntries ? &missing : nullptr);
                              });
    } catch (const std::system_error &error) {
        // No thread: the caller checks the file itself.
        QVLog(QStringLiteral("%s"), error.what());
        m_bytes.clear();
        m_missingEntries = {};
    }
}

TLMUpgradeSoundnessCheck::~TLMUpgradeSoundnessCheck()
{
    if (m_answer && m_answer->valid())
        m_answer->wait();
}

bool TLMUpgradeSoundnessCheck::isSound()
{
    if (!m_answer)
        return false;
    if (m_answer->valid())
        m_sound = m_answer->get();
    return m_sound;
}

bool TLMUpgradeSoundnessCheck::restoreFile() const
{
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_bytes) == m_bytes.size() &&
        file.flush())
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToRepairDatabase"), m_path);
    return false;
}
