/*
 * Supplies print settings as dictionaries, either built from defaults or decoded from a keyed
 * archive. The two are not merged: an archive's dictionary comes back with just the keys it holds.
 */
#include "platform/QVPrintInfo.h"

#include "platform/QVKeyedArchive.h"

#include <QLocale>

namespace QVPrintInfo {

QVariantMap sharedPrintInfo()
{
    // Sizes are in points, 72 to the inch: 8.5 by 11 inches gives 612 by 792, and A4 is rounded to
    // whole points.
    const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    return {
        {paperNameKey, letter ? QStringLiteral("na-letter") : QStringLiteral("iso-a4")},
        {paperWidthKey, letter ? 612.0 : 595.0},
        {paperHeightKey, letter ? 792.0 : 842.0},
        {orientationKey, 0},
        {topMarginKey, 90.0},
        {bottomMarginKey, 90.0},
        {leftMarginKey, 72.0},
        {rightMarginKey, 72.0},
        {scalingFactorKey, 1.0},
        {printerNameKey, QString()},
    };
}

QVariantMap printInfoWithArchivedData(const QByteArray &data, QString *error)
{
    if (error)
        error->clear();
    if (data.isEmpty())
        return {};
    QString reason;
    const QVariant root = QVKeyedArchiveObjectWithData(data, &reason);
    // The type is checked only when decoding gave no reason, so the decoder's own message is kept.
    if (reason.isEmpty() && root.typeId() != QMetaType::QVariantMap)
        reason = QStringLiteral("the archive holds no dictionary");
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return {};
    }
    return root.toMap();
}

} // namespace QVPrintInfo
