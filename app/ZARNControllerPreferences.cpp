// The controller's Preferences window: made on first use with what it needs of the program (the
// open documents, the preferences file, the date formats) and gone with the controller.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNPreferencesSheet.h"
#include "foundation/diagnostics/QVLog.h"
#include "model/preferences/TLMPreferencesFile.h"

#include <QPointer>
#include <QTimer>

ZARNPreferencesSheet *ZARNController::preferencesSheet()
{
    if (preferencesWindow || !prefs)
        return preferencesWindow;
    ZARNPreferencesSheet::Services services;
    services.orderedDocuments = [] { return TLMDocumentController::sharedDocumentController().documents(); };
    services.savePreferences = [this](QString *reason) {
        QVError error;
        if (TLMPreferencesFile::save(*prefs, &error))
            return true;
        QVLog(QStringLiteral("%@"), error.localizedDescription());
        if (reason)
            *reason = error.localizedDescription();
        return false;
    };
    services.internationalize = [this] { Internationalize(); };
    preferencesWindow = new ZARNPreferencesSheet(*prefs, std::move(services));
    // A window of its own, without a parent: it goes when the controller goes.
    connect(this, &QObject::destroyed,
            [window = QPointer<ZARNPreferencesSheet>(preferencesWindow)] { delete window.data(); });
    return preferencesWindow;
}

void ZARNController::preferences_MenuItem()
{
    // Run from a turn of its own: a modal run inside the key event that chose the item would hold
    // back the window system's events until it ends.
    QTimer::singleShot(0, this, [this] {
        if (ZARNPreferencesSheet *sheet = preferencesSheet())
            sheet->PreferencesSheet_Open();
    });
}
