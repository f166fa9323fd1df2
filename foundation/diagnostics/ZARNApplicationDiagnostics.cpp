/*
 * Formats the version and build number, both fixed at compile time, into one line.
 */
#include "foundation/diagnostics/ZARNApplicationDiagnostics.h"

#include "foundation/diagnostics/QVFormat.h"

QString ZARNApplicationDiagnosticsStringForSupport()
{
    return QVFormat(QStringLiteral("Version:  %@ (%@)"), QStringLiteral(TALLOMIR_VERSION),
                    QStringLiteral(TALLOMIR_BUNDLE_VERSION));
}
