// What every fuzz target shares: the fixed environment the readers run in (set up once by
// LLVMFuzzerInitialize, which libFuzzer and the replay driver both call), the input as bytes, text
// and parts, and the check that turns a broken promise of a reader into a crash the fuzzer keeps.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The run's own home folder, which holds its settings, data, cache and runtime folders.
QString fuzzHome();

// The input as bytes, and as UTF-8 text, never null (malformed sequences read as U+FFFD, as a
// decoder gives them).
QByteArray fuzzBytes(const uint8_t *data, size_t size);
QString fuzzText(const QByteArray &bytes);

// The input cut at its first `count - 1` NUL bytes, so that one input can carry several texts;
// missing parts are empty, and the last part keeps any further NUL bytes.
QList<QByteArray> fuzzParts(const QByteArray &bytes, qsizetype count);

// Stops the run, naming the broken promise, when `holds` is false.
void fuzzCheck(bool holds, const char *promise);
