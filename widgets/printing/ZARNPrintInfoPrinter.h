// The print settings dictionary (QVPrintInfo) on a Qt printer and back, and what a page of them
// measures. Page Setup and the print panel share these, so that both read and write the same keys.
#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QVariantMap>

class QPrinter;

namespace ZARNPrintInfo {

// The settings with what they lack taken from the shared defaults.
QVariantMap completed(const QVariantMap &given);
// Paper, orientation and margins of the settings on the printer; the printer's name only when the
// settings name one and the printer prints natively (a PDF printer has no name to take).
void applyPrintInfo(const QVariantMap &given, QPrinter &printer);
// `former` with the printer's paper, orientation and margins. The printer's name is never read from
// a printer that writes a PDF file: `former` keeps the name it had.
QVariantMap printInfoOf(const QPrinter &printer, const QVariantMap &former);

// The paper in points as it lies, turned for landscape.
QSizeF paperSize(const QVariantMap &info);
QMarginsF margins(const QVariantMap &info);
// The scale of the print, 1 when the settings hold none or nonsense.
double scalingFactor(const QVariantMap &info);

} // namespace ZARNPrintInfo
