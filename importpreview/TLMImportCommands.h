// The window's import commands. Each stops speech, opens the "importing" error scope, keeps the
// document from saving or syncing while it runs, finds the file (an open panel, or the dropped
// path), runs the options and the preview of its kind, brings the window up to date and shows
// the errors it collected. A file the reader refuses is said with its path, the reason and the
// line, and no options are shown.
#pragma once

#include "importpreview/TLMImportWindowServices.h"
#include "mainwindow/services/TLMImportCommandServices.h"

#include <QStringList>

#include <functional>
#include <memory>

class QVAlert;
class QVErrorController;
class QWidget;
class TLMAccount;
class TLMAccountsDocument;
class TLMOFXImportController;
class TLMQuickenImportController;
class TLMQIFImportController;
class TLMTextImportController;

class TLMImportCommands : public TLMImportCommandServices
{
public:
    explicit TLMImportCommands(std::unique_ptr<TLMImportWindowServices> window);

    void QIFImport(const QString &path) override;
    void OFXImport(const QString &path) override;
    void TextImport(const QString &path) override;
    void QEMImport(const QString &path) override;
    void QuickenImport(const QString &path) override;
    bool importsKind(int tag) const override;

    // The open panel: answers the chosen file, or null when it was cancelled. `directory` is where
    // it opens (empty: the panel's choice). Replaced by the tests.
    using OpenPanel = std::function<QString(QWidget *window, const QString &directory, QWidget *accessory)>;
    static void setOpenPanel(OpenPanel panel);
    // The options controller the QIF command runs; the shared one unless a test gives another.
    static void setQIFImportController(TLMQIFImportController *controller);
    static void setOFXImportController(TLMOFXImportController *controller);
    // Runs an alert the command shows (a file without accounts); replaced by the tests.
    using AlertRunner = std::function<void(QVAlert &alert)>;
    static void setAlertRunner(AlertRunner runner);
    static void setTextImportController(TLMTextImportController *controller);
    static void setQuickenImportControllers(TLMQuickenImportController *essentials,
                                            TLMQuickenImportController *full);

private:
    // What every import command does around its own steps: speech stopped, the "importing" error
    // scope, saving and syncing held off while `steps` run on the window's document and account,
    // and the errors collected shown over `errorParent` afterwards.
    using ImportSteps = std::function<void(TLMAccountsDocument &, TLMAccount &, QVErrorController &)>;
    void runImport(const char *command, QWidget *errorParent, const ImportSteps &steps);
    // The dropped file as it is, or the one the open panel gives (in the dropped file's folder
    // when Alt is held; `chosenInPanel` says so); empty when the user cancelled.
    QString fileToImport(const QString &path, QWidget *accessory, bool &chosenInPanel) const;

    // The import of another finance program's document: a reader that does not open says why; one
    // that opens without a named account gets the alert naming the kind's extensions.
    void documentImport(const char *command, const QString &path, TLMQuickenImportController &options,
                        const QStringList &extensions);

    std::unique_ptr<TLMImportWindowServices> windowServices;
};
