#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/currencies/TLMCurrency.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocumentApplication.h"

#include <QCoreApplication>

#include <tuple>

namespace {

QString localizedAccounts()
{
    return QCoreApplication::translate("Tallomir", "Accounts");
}

// Class-wide: the save panel's default file name, read and replaced under its lock.
std::mutex defaultSavePanelFileNameLock;
QString &defaultSavePanelFileNameValue()
{
    static QString name = localizedAccounts();
    return name;
}

TLMAccountsDocumentWindowControllerFactory &windowControllerFactory()
{
    static TLMAccountsDocumentWindowControllerFactory factory;
    return factory;
}

} // namespace

TLMAccountsDocument::TLMAccountsDocument()
    : m_creatorsController(std::make_unique<QVUIIDCreatorsController>()), m_ideeGenerator(0, 10000)
{
    m_ideeGenerator.setDelegate(this);
    setWorkingDatabasePath(QString());
    m_currencies = defaultCurrencies();
    // The empty text, not a null one: the general row stores '' for no filter text.
    m_allAccountsFilterData = QStringLiteral("");
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    m_allAccountsDateFilterStartDate = today;
    m_allAccountsDateFilterEndDate = today;
    m_currentAccountIdee = QVUIIDNull();
    m_currentSubAccountIdee = QVUIIDNull();
}

TLMAccountsDocument::~TLMAccountsDocument()
{
    // Best effort: a document going away keeps nothing open; a connection that will not close
    // has its error in the scope, and the file is left to the session's sweep.
    std::ignore = closeDatabase();
    // A backup whose window never showed is not lost with the document.
    if (m_pendingBackup && hasWindowControllerFactory())
        startPendingBackup();
    else if (m_pendingBackup)
        TLMBackupArchiver::archive(*m_pendingBackup);
}

QString TLMAccountsDocument::defaultSavePanelFileName()
{
    const std::lock_guard<std::mutex> locked(defaultSavePanelFileNameLock);
    return defaultSavePanelFileNameValue();
}

void TLMAccountsDocument::setDefaultSavePanelFileName(const QString &name)
{
    const std::lock_guard<std::mutex> locked(defaultSavePanelFileNameLock);
    defaultSavePanelFileNameValue() = name.isEmpty() ? localizedAccounts() : name;
}

void TLMAccountsDocument::setWindowControllerFactory(TLMAccountsDocumentWindowControllerFactory factory)
{
    windowControllerFactory() = std::move(factory);
}

bool TLMAccountsDocument::hasWindowControllerFactory()
{
    return bool(windowControllerFactory());
}

QString TLMAccountsDocument::defaultDraftName() const
{
    return localizedAccounts();
}

void TLMAccountsDocument::makeWindowControllers()
{
    if (!windowControllerFactory())
        return;
    addWindowController(windowControllerFactory()(windowNibName()));
    // The open's backup is compressed once the window has shown, at the event loop's next turn.
    if (m_pendingBackup)
        m_backgroundMerges.post([this] { startPendingBackup(); });
}

TLMAccountsDocumentWindowController *TLMAccountsDocument::windowController() const
{
    const QList<QVDocumentWindowController *> controllers = windowControllers();
    return controllers.isEmpty() ? nullptr
                                 : dynamic_cast<TLMAccountsDocumentWindowController *>(controllers.first());
}

QString TLMAccountsDocument::displayName() const
{
    if (windowControllers().isEmpty())
        return QVDocument::displayName();
    return windowControllers().first()->windowTitle();
}

void TLMAccountsDocument::setDisplayName(const QString &)
{
    if (TLMAccountsDocumentWindowController *controller = windowController())
        controller->updateMainWindowTitle();
    QVDocument::setDisplayName(displayName());
}

bool TLMAccountsDocument::validateMenuItem(const QVMenuItem &item) const
{
    TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication();
    if (item.action == QLatin1String("moveDocument")) {
        if (application && application->hasModalWindow())
            return false;
        const TLMAccountsDocumentWindowController *controller = windowController();
        return !(controller && controller->windowHasAttachedSheet());
    }
    return application ? application->validateMenuItem(item) : true;
}

void TLMAccountsDocument::setOpeningState(int32_t state)
{
    m_openingState = state;
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("openingState:  %i"), state);
    if (state == openingStateOpen)
        presentPackage();
}

void TLMAccountsDocument::UIIDGeneratorDidResetCounter(QVUIIDGenerator *generator)
{
    if (generator != &m_ideeGenerator)
        return;
    const uint8_t *creator = m_creatorsController->newCreator();
    // Best effort: the generator's callback has no result. A failed write leaves its error in the
    // current scope, and the new creator serves this session from memory all the same.
    std::ignore = m_creatorsController->writeToSQLite3(database());
    m_ideeGenerator.setCreator(m_creatorsController->indexOfCreator(creator));
    m_ideeGenerator.setCounter(10000);
}
