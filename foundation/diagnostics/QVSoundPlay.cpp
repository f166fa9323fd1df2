// Sounds through the guarded beep: a silent volume stays silent.

#include "foundation/diagnostics/QVSoundPlay.h"

#include "foundation/diagnostics/QVSafeBeep.h"
#include "platform/QVUserDefaults.h"

#include <algorithm>
#include <tuple>

bool QVSoundPlay(const QVariant &path)
{
    // The type itself is tested, since toString() would also turn a number into text and let it
    // pass.
    if (path.typeId() != QMetaType::QString)
        return false;
    std::ignore =
        QVSoundPlayWithVolume(path.toString(), QVSystemAlertVolume()); // played or not, the call succeeded
    return true;
}

bool QVSoundPlayWithVolume(const QString &path, float volume)
{
    if (path.isEmpty())
        return false;
    // The volume decides only whether the beep sounds, not how loud it is. At 0 nothing is heard,
    // yet the result is still true.
    if (volume > 0)
        QVSafeBeep();
    return true;
}

float QVSystemAlertVolume()
{
    const QVariant stored = QVUserDefaults::objectForKey(QStringLiteral("com.apple.sound.beep.volume"));
    bool ok = false;
    const float volume = stored.toFloat(&ok);
    // A missing value and one that is no number both mean full volume. A number is clamped
    // instead: 1.7 becomes 1.0, and -0.2 becomes 0, which silences QVSoundPlay.
    if (!stored.isValid() || !ok)
        return 1.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

float QVOutputDeviceVolume()
{
    return 1.0f;
}
