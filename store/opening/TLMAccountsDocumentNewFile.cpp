// A new document before it has a place: its built-in records, the panel that asks where it goes,
// and the panel's check of the chosen place. The package itself is made by writeToURL
// (TLMAccountsDocumentWriting.cpp).

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "store/backup/TLMTrash.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Identifiers of a new document's built-in records start here, those of the user's records at
// 10000, so that the two never meet.
constexpr int32_t builtInRecordsFirstNumber = 2000;
constexpr int32_t userRecordsFirstNumber = 10000;

TLMAccountsDocument::VolumeAdvice &volumeAdvice()
{
    static TLMAccountsDocument::VolumeAdvice advice;
    return advice;
}

} // namespace

void TLMAccountsDocument::newAccountsFileSetup()
{
    m_ideeGenerator.setCounter(builtInRecordsFirstNumber);
    // The order fixes the numbers: currencies take none, then the smart folders and their groups
    // (2000 to 2003), the summaries (2004 to 2019) and the categories from 2020.
    m_currencies = defaultCurrencies();
    m_smartFolders = defaultSmartFolders();
    m_summaries = defaultSummaries();
    m_selectedSummary = nullptr;
    m_categories = defaultCategories();
    recacheAllCategories();
    m_ideeGenerator.setCounter(userRecordsFirstNumber);
}

bool TLMAccountsDocument::prepareSavePanel(QVSavePanel &savePanel) const
{
    savePanel.title = TLMLocalized("Create Accounts Document");
    savePanel.prompt = TLMLocalized("Create");
    savePanel.allowedFileTypes = {QStringLiteral("tlaccounts")};
    // A new document would go where the user throws things away.
    if (!savePanel.directory.isEmpty() && TLMPathIsInTrash(savePanel.directory))
        savePanel.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (fileURL().isEmpty())
        savePanel.nameFieldStringValue =
            QVFormat(QStringLiteral("%@.tlaccounts"), defaultSavePanelFileName());
    return true;
}

bool TLMAccountsDocument::panel(const QVSavePanel &, const QUrl &url) const
{
    // The chosen item need not exist yet: its folder's volume is the one that matters.
    const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
    if (QVNSFileManagerAdditions::fileSystemTypeOfItemAtPathIsAppleNative(folder))
        return true;
    return !volumeAdvice() || volumeAdvice()(url);
}

void TLMAccountsDocument::setVolumeAdvice(VolumeAdvice advice)
{
    volumeAdvice() = std::move(advice);
}
