/*
 * Registers the factory that builds a document's window controller already fitted with its import
 * commands, and routes the Import menu to the controller of the front document. The commands reach
 * their window through a small adapter that forwards to the controller. Controllers built before
 * the factory is set get no commands from here, so installing comes before the first document
 * opens.
 */
#include "app/TLMDocumentImportCommands.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "importpreview/TLMImportCommands.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAction>
#include <QMenu>

namespace {

// The document window as the import commands see it.
class ImportWindow : public TLMImportWindowServices
{
public:
    explicit ImportWindow(TLMAccountsDocumentController &controller) : controller(controller) {}
    TLMAccountsDocument *accountsDocument() const override { return controller.accountsDocument(); }
    TLMAccount *currentAccount() const override { return controller.currentAccount(); }
    QWidget *window() const override { return controller.window(); }
    void Import_Refresh(qsizetype entryCountBefore) override { controller.Import_Refresh(entryCountBefore); }

private:
    TLMAccountsDocumentController &controller;
};

} // namespace

void TLMInstallDocumentImportCommands(ZARNController &controller)
{
    TLMAccountsDocument::setWindowControllerFactory([](const QString &windowNibName) {
        auto window = std::make_unique<TLMAccountsDocumentController>(windowNibName);
        // The controller must exist first, because the adapter keeps a reference to it. Returning
        // the pointer moves ownership but not the controller, so that reference stays good.
        window->setImportCommands(
            std::make_unique<TLMImportCommands>(std::make_unique<ImportWindow>(*window)));
        return window;
    });
    QObject::connect(controller.mainMenu().import_Menu(), &QMenu::triggered, &controller, [](QAction *item) {
        TLMAccountsDocument *document = TLMDocumentController::sharedDocumentController().frontDocument();
        auto *window =
            document ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController()) : nullptr;
        if (!window)
            return;
        // The numbers must match the tags on the menu's items: tag 3 runs OFXImport, and a tag
        // outside 1 to 5 does nothing.
        switch (ZARNMainMenu::tagOf(item)) {
        case 1:
            window->QIFImport(QString());
            break;
        case 2:
            window->TextImport(QString());
            break;
        case 3:
            window->OFXImport(QString());
            break;
        case 4:
            window->QEMImport(QString());
            break;
        case 5:
            window->QuickenImport(QString());
            break;
        default:
            break;
        }
    });
}
