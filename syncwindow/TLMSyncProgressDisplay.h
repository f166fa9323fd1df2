// The sync's progress windows: how each state of the exchange shows in the window's title and step
// fields and its indicator, and the window itself as a sync opens it.
#pragma once

#include <QString>

#include <optional>

class QObject;
class ZARNProgressWindow;

struct TLMSyncStateDisplay
{
    enum class Indicator { unchanged, indeterminate, determinate };
    // The title with the peer's name in it; empty leaves the title as it was.
    QString title;
    // Null leaves the step as it was; an empty text clears it.
    QString step;
    Indicator indicator = Indicator::unchanged;
};

// What a state shows; nothing for a state the window does not follow.
[[nodiscard]] std::optional<TLMSyncStateDisplay> TLMSyncStateDisplayForState(qint32 state,
                                                                             const QString &peerName);
void TLMSyncApplyStateDisplay(ZARNProgressWindow &window, const TLMSyncStateDisplay &display);
// Sets the indicator to a progress from 0 to 1 when it shows one.
void TLMSyncShowProgress(ZARNProgressWindow &window, float progress);

// A new progress window, centred, titled `title`, its indicator turning, Cancel telling `delegate`;
// shown modal to the whole program, without a loop of its own. The caller owns it.
[[nodiscard]] ZARNProgressWindow *TLMSyncMakeProgressWindow(const QString &title, QObject *delegate);
