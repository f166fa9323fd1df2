// Playing a sound file at a volume, at the system's alert volume. The program carries no audio
// player: a sound that would play sounds the system beep (QVSafeBeep) instead, with the same results
// and rules as a played file.
#pragma once

#include <QString>
#include <QVariant>

// False when `path` is not a string; else plays it at QVSystemAlertVolume() and answers true,
// whether or not the file could be played.
[[nodiscard]] bool QVSoundPlay(const QVariant &path);
// False when no sound can be made for the path (an empty one); else sounds it and answers true.
[[nodiscard]] bool QVSoundPlayWithVolume(const QString &path, float volume);
// The alert volume the user set ("com.apple.sound.beep.volume" of the user defaults), clamped to 0
// to 1; 1.0 when none is set.
float QVSystemAlertVolume();
// The output device's volume; no mixer is asked, so always 1.0.
float QVOutputDeviceVolume();
