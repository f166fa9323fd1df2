// The error window's list for one scope of many errors, each with a title, a message and details,
// against the floor: a text document filled through one cursor with the same texts and one format
// change per part. Goals: at most 2× the floor, and 100,000 errors at most 12× the time of 10,000.
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "foundation/diagnostics/QVErrorEntry.h"
#include "widgets/errors/QVErrorListText.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

QString title(int index)
{
    return QStringLiteral("Unable to copy a file number %1.").arg(index);
}

QString message(int index)
{
    return QStringLiteral("The file could not be copied to the backup folder (%1).").arg(index);
}

QString details(int index)
{
    return QStringLiteral(
               "Source:  /home/user/Accounts %1.tlaccounts (Linux ext4)\n\nNo space left on device")
        .arg(index);
}

QVErrorEntryList scopeOf(int count)
{
    auto scope =
        QVErrorEntry::make({{QStringLiteral("title"), QStringLiteral("While backing up the document:")}});
    scope->errors = QVErrorEntryList();
    for (int index = 0; index < count; ++index)
        scope->errors->append(QVErrorEntry::make({{QStringLiteral("title"), title(index)},
                                                  {QStringLiteral("message"), message(index)},
                                                  {QStringLiteral("details"), details(index)}}));
    return {scope};
}

// The same texts, one cursor, one format change per part and nothing else.
void fillPlainDocument(int count)
{
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat regular;
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextBlockFormat paragraph;
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("While backing up the document:"), bold);
    for (int index = 0; index < count; ++index) {
        cursor.insertBlock(paragraph, bold);
        cursor.insertText(title(index), bold);
        cursor.insertBlock(paragraph, regular);
        cursor.insertText(message(index), regular);
        cursor.insertBlock(paragraph, italic);
        cursor.insertText(details(index), italic);
    }
    cursor.endEditBlock();
    benchmark::DoNotOptimize(document.characterCount());
}

void BM_ErrorList(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QVErrorEntryList entries = scopeOf(count);
    BenchRatio::compare(
        state, [] {}, [count] { fillPlainDocument(count); },
        [&entries] {
            const std::unique_ptr<QTextDocument> document = QVErrorListText::errorsAsDocument(entries);
            benchmark::DoNotOptimize(document->characterCount());
        });
}

} // namespace

BENCHMARK(BM_ErrorList)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}
