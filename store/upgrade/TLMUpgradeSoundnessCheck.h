// The quick check that decides whether a file is repaired before the upgrade's steps, made on a
// copy of the file's bytes in memory by a thread of its own, so that the steps run on the file
// meanwhile rather than after it: the check reads every page of the file, a sixth of the whole
// upgrade of a large register. The copy is the file as it was before any step wrote to it; when
// the check finds damage, the copy goes back into the file, which the upgrade then repairs and
// upgrades as it would have done from the start.
//
// A file that the copy cannot stand for is checked on the upgrade's own connection before the
// steps, as before: one larger than the memory a copy may take, one that has a journal or a
// write-ahead log beside it (whose pages the bytes alone lack), one that cannot be read at once.
//
// The bytes are also where step 13 finds the entries of accounts that no longer exist, on the
// same thread before the check: no step before it changes the entries or the accounts'
// identifiers, and so the step does not read the whole register again on the upgrade's own (it
// takes them right after the pass over every entry, by when they are read). Other threads write
// shares of that pass from them too (TLMUpgradeRegisterPart).
#pragma once

#include "store/upgrade/TLMUpgradeConnection.h"

#include <QByteArray>
#include <QString>

#include <future>
#include <optional>

class TLMUpgradeSoundnessCheck
{
public:
    // Starts the check of the file at `path` when its bytes can be checked aside; the same thread
    // first reads step 13's entries of missing accounts from them when `readMissingEntries`.
    explicit TLMUpgradeSoundnessCheck(const QString &path, bool readMissingEntries = false);
    // Waits for a check still running.
    ~TLMUpgradeSoundnessCheck();
    TLMUpgradeSoundnessCheck(const TLMUpgradeSoundnessCheck &) = delete;
    TLMUpgradeSoundnessCheck &operator=(const TLMUpgradeSoundnessCheck &) = delete;

    // Whether the check runs aside; when not, the caller checks the file itself.
    bool isRunning() const { return m_answer.has_value(); }
    // The check's answer, waited for; false when it did not run.
    bool isSound();
    // Step 13's entries of missing accounts as read from the bytes, to be waited for; not valid
    // when they are not read.
    std::shared_future<std::optional<TLMUpgradeConnection::MissingEntries>> entriesOfMissingAccounts() const
    {
        return m_missingEntries;
    }
    // The bytes checked, the file as it was before the steps; empty when the check does not run
    // aside.
    const QByteArray &bytes() const { return m_bytes; }
    // Writes the bytes checked back into the file, as they were before the steps; false, with the
    // error added, when they could not all be written.
    [[nodiscard]] bool restoreFile() const;

    // The largest file whose bytes are checked aside.
    static constexpr qint64 largestFile = 256 * 1024 * 1024;

private:
    QString m_path;
    QByteArray m_bytes;
    std::optional<std::future<bool>> m_answer;
    std::shared_future<std::optional<TLMUpgradeConnection::MissingEntries>> m_missingEntries;
    bool m_sound = false;
};
