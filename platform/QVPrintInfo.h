// Print settings as a plain dictionary, the form in which preferences and documents keep them:
// the paper's name and size in points, the orientation, the four margins in points, the scale and
// the printer's name, and what one print prints. The widget layer turns them into its printer's settings and
// back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace QVPrintInfo {

inline const QString paperNameKey = QStringLiteral("paperName");
inline const QString paperWidthKey = QStringLiteral("paperWidth");
inline const QString paperHeightKey = QStringLiteral("paperHeight");
// 0 portrait, 1 landscape.
inline const QString orientationKey = QStringLiteral("orientation");
inline const QString topMarginKey = QStringLiteral("topMargin");
inline const QString bottomMarginKey = QStringLiteral("bottomMargin");
inline const QString leftMarginKey = QStringLiteral("leftMargin");
inline const QString rightMarginKey = QStringLiteral("rightMargin");
inline const QString scalingFactorKey = QStringLiteral("scalingFactor");
inline const QString printerNameKey = QStringLiteral("printerName");
// What one print prints: all pages, or the pages from first to last (from 1); the number of copies;
// the PDF file written instead of a printer (empty: the printer).
inline const QString printAllPagesKey = QStringLiteral("printAllPages");
inline const QString firstPageKey = QStringLiteral("firstPage");
inline const QString lastPageKey = QStringLiteral("lastPage");
inline const QString copiesKey = QStringLiteral("copies");
inline const QString pdfFileKey = QStringLiteral("pdfFile");

// The settings a print starts from when nothing else is chosen: US Letter where the user's locale
// measures in inches, A4 elsewhere; portrait; margins of 72 points at the sides and 90 at the top
// and bottom; scale 1; the system's default printer (an empty name).
QVariantMap sharedPrintInfo();

// The print settings a keyed archive of their dictionary holds, as documents store them; empty,
// with the reason in `error` for the caller to log, when the data is no keyed archive of property-list
// values or its root is no dictionary. Empty data gives empty settings and no reason.
QVariantMap printInfoWithArchivedData(const QByteArray &data, QString *error = nullptr);

} // namespace QVPrintInfo
