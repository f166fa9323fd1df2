// The application's support line, "Version:  <short version> (<build>)": logged at start-up, and
// by the document store beside what it opens, so that a log sent to support says which build
// wrote it.
#pragma once

#include <QString>

QString ZARNApplicationDiagnosticsStringForSupport();
