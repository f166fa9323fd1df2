/*
 * Turns each state of the exchange into texts and an indicator mode for the progress window, and
 * applies them to it. A state's display carries just its changes, so what the window shows also
 * depends on the states before it. The indicator's range doubles as the record of its mode: a
 * maximum of zero means that there is no amount to show, and progress is ignored until a
 * determinate state sets a real range. A new window starts out in the mode without an amount.
 */
#include "syncwindow/TLMSyncProgressDisplay.h"

#include "sync/TLMSyncServer.h"
#include "widgets/windows/ZARNProgressWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <cmath>

namespace {

// The indicator's range when it shows an amount: fine enough for a file sent in pieces.
constexpr int determinateMaximum = 1000;

// Free functions have no tr() of their own, so the texts are looked up under one fixed translation
// context.
QString text(const char *english)
{
    return QCoreApplication::translate("TLMSyncProgress", english);
}

} // namespace

std::optional<TLMSyncStateDisplay> TLMSyncStateDisplayForState(qint32 state, const QString &peerName)
{
    using Indicator = TLMSyncStateDisplay::Indicator;
    const QString syncing = text("Syncing with \"%1\"...").arg(peerName);
    switch (state) {
    case k_TLMSync_SendingSyncPermissionRequestState:
        return TLMSyncStateDisplay{{}, text("Requesting permission to sync"), Indicator::unchanged};
    case k_TLMSync_ProcessingSyncPermissionRequestState:
        return TLMSyncStateDisplay{{}, text("Processing request to sync"), Indicator::unchanged};
    case k_TLMSync_WaitingForSyncPermissionState:
        return TLMSyncStateDisplay{{}, text("Waiting for permission to sync"), Indicator::unchanged};
    case k_TLMSync_SendingSyncPermissionState:
        return TLMSyncStateDisplay{{}, text("Sending permission to sync"), Indicator::unchanged};
    case k_TLMSync_WaitingForActualDataRequestState:
        return TLMSyncStateDisplay{syncing, text("Waiting for actual data request"),
                                   Indicator::indeterminate};
    case k_TLMSync_SendingActualDataRequestState:
        return TLMSyncStateDisplay{syncing, text("Requesting actual data"), Indicator::unchanged};
    case k_TLMSync_WaitingForActualDataState:
        return TLMSyncStateDisplay{{}, text("Waiting for actual data"), Indicator::unchanged};
    case k_TLMSync_PreparingActualDataState:
        return TLMSyncStateDisplay{{}, text("Preparing actual data"), Indicator::unchanged};
    case k_TLMSync_SendingActualDataState:
        return TLMSyncStateDisplay{{}, text("Sending actual data"), Indicator::determinate};
    case k_TLMSync_ProcessingActualDataState:
        return TLMSyncStateDisplay{{}, text("Processing actual data"), Indicator::unchanged};
    // The indicator is set explicitly here because a determinate state before this one would
    // otherwise leave its last amount standing during the wait.
    case k_TLMSync_WaitingForFinalDataState:
        return TLMSyncStateDisplay{
            {}, text("Waiting for final data - this may take a while"), Indicator::indeterminate};
    case k_TLMSync_PreparingFinalDataState:
        return TLMSyncStateDisplay{{}, text("Preparing final data"), Indicator::unchanged};
    case k_TLMSync_SendingFinalDataState:
        return TLMSyncStateDisplay{{}, text("Sending final data"), Indicator::determinate};
    case k_TLMSync_ProcessingFinalDataState:
        return TLMSyncStateDisplay{{}, text("Processing final data"), Indicator::indeterminate};
    case k_TLMSync_WaitingForSyncSuccessState:
        return TLMSyncStateDisplay{{}, QStringLiteral(""), Indicator::indeterminate};
    case k_TLMSync_SendingSyncSuccesstate:
        return TLMSyncStateDisplay{text("Finishing sync with \"%1\"").arg(peerName), QStringLiteral(""),
                                   Indicator::unchanged};
    default:
        return std::nullopt;
    }
}

void TLMSyncApplyStateDisplay(ZARNProgressWindow &window, const TLMSyncStateDisplay &display)
{
    if (!display.title.isEmpty())
        window.titleField()->setText(display.title);
    // Tested for null rather than empty: an empty text that is not null has to get through to
    // clear the field, while a default-constructed one leaves the old step in place.
    if (!display.step.isNull())
        window.stepField()->setText(display.step);
    QProgressBar *indicator = window.progressIndicator();
    switch (display.indicator) {
    case TLMSyncStateDisplay::Indicator::indeterminate:
        // Equal ends of zero make Qt show a busy indicator, and TLMSyncShowProgress recognises the
        // mode by this maximum.
        indicator->setRange(0, 0);
        break;
    case TLMSyncStateDisplay::Indicator::determinate:
        indicator->setRange(0, determinateMaximum);
        // A value left by an earlier transfer, such as 1000, would still lie within the range and
        // show as complete until the first progress arrives.
        indicator->setValue(0);
        break;
    case TLMSyncStateDisplay::Indicator::unchanged:
        break;
    }
}

void TLMSyncShowProgress(ZARNProgressWindow &window, float progress)
{
    QProgressBar *indicator = window.progressIndicator();
    // NaN would pass through the clamp unchanged and has no meaningful rounding, so values that
    // are not finite are dropped and the bar stays where it is.
    if (indicator->maximum() == 0 || !std::isfinite(progress))
        return;
    // For example, 0.4567 gives 457, and 1.2 is clamped to 1 and gives 1000.
    indicator->setValue(int(std::lround(std::clamp(progress, 0.0f, 1.0f) * determinateMaximum)));
}

ZARNProgressWindow *TLMSyncMakeProgressWindow(const QString &title, QObject *delegate)
{
    ZARNProgressWindow *window = ZARNProgressWindow::progressWindow();
    window->setObjectName(QStringLiteral("syncProgressWindow"));
    window->setDelegate(delegate);
    window->setWindowTitle(QString());
    window->titleField()->setText(title);
    window->stepField()->clear();
    window->progressIndicator()->setRange(0, 0);
    // The size must follow the texts before the frame is measured, or the window would be centred
    // by an outdated size.
    window->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Qt ignores a change of modality on a visible window, so this has to come before show.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
