// File ▸ Sync: the window hands its document to the peer sync, which closes it for the exchange
// and gives it back, reloaded in place, however the sync ends.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "syncwindow/TLMSyncWindowServices.h"

#include <QPointer>

namespace {

class DocumentWindowSyncHost : public TLMSyncWindowHost
{
public:
    explicit DocumentWindowSyncHost(TLMAccountsDocumentController *controller) : m_controller(controller) {}

    TLMAccountsDocument *syncDocument() const override
    {
        return m_controller ? m_controller->accountsDocument() : nullptr;
    }
    bool syncSaveAccountPreferencesIfNecessary() override
    {
        return !m_controller || m_controller->accountPreferences_SaveIfNecessary();
    }
    void syncCloseDocument() override
    {
        if (!m_controller)
            return;
        m_controller->closeAccountsFile();
        if (TLMAccountsDocumentWindow *window = m_controller->window())
            window->hide();
    }
    void syncReopenDocument() override
    {
        if (m_controller)
            m_controller->postSyncOpenDocument();
    }
    void syncMarkPeerToPeerSyncing(bool syncing) override
    {
        TLMAccountsDocumentController::markPeerToPeerSyncing(syncing);
    }

private:
    QPointer<TLMAccountsDocumentController> m_controller;
};

} // namespace

void TLMAccountsDocumentController::sync()
{
    std::ignore = TLMRunPeerSync(std::make_unique<DocumentWindowSyncHost>(this));
}
