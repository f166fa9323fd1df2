// The document's reload in place after a merge replaced its working database with one that holds
// changes from elsewhere. The merge renumbers creators, so the session's creator is found again
// by its UUID before the lists are read.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <array>

namespace {

constexpr int busyRetryMilliseconds = 100;

} // namespace

bool TLMAccountsDocument::reopenInPlaceAfterMerge()
{
    if (!canSaveOrSync()) {
        // The window controller runs the whole reload again, its own half included.
        singleShotTimer(m_reopenInPlaceTimer, &TLMAccountsDocument::reopenInPlaceLater)
            .start(busyRetryMilliseconds);
        return false;
    }
    setOpeningState(openingStateReopeningAfterSync);
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("readingDocument"));

    std::array<uint8_t, 16> creator = {};
    const uint8_t *current = m_creatorsController->creatorAtIndex(m_ideeGenerator.creator());
    if (current)
        std::copy(current, current + creator.size(), creator.begin());
    bool reloaded = false;
    if (std::unique_ptr<QVUIIDCreatorsController> creators =
            QVUIIDCreatorsController::initWithSQLite3(database())) {
        m_creatorsController = std::move(creators);
        int32_t index = current ? m_creatorsController->indexOfCreator(creator.data()) : QVUIIDNullCreator;
        // A merged database always holds the creators of both sides; should it not, the session's
        // creator goes back in, so that its new records are never numbered under another's.
        if (current && index == QVUIIDNullCreator) {
            QVLog(QStringLiteral("The merged database lost this session's creator; it is added again."));
            m_creatorsController->addCreator(creator.data());
            index = m_creatorsController->writeToSQLite3(database())
                        ? m_creatorsController->indexOfCreator(creator.data())
                        : QVUIIDNullCreator;
        }
        if (!current || index != QVUIIDNullCreator) {
            if (current)
                m_ideeGenerator.setCreator(index);
            reloaded = loadAccountsData();
        }
    }
    errors.endErrorScope(scope);
    updateWorkingDatabaseModifiedDateBeforeUserInteraction();
    scheduleSaveTimer(m_autosaveInterval);
    setOpeningState(openingStateOpen);
    if (!reloaded)
        errors.displayErrorsForParentWindow(nullptr);
    return reloaded;
}

void TLMAccountsDocument::reopenInPlaceLater()
{
    if (TLMAccountsDocumentWindowController *controller = windowController())
        controller->syncReopenDocumentInline();
    else
        std::ignore = reopenInPlaceAfterMerge(); // no window to refresh: the document's half is all
}
