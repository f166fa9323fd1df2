/*
 * Builds the error list by writing paragraphs through one text cursor that is passed down a
 * recursive walk of the entries. Each visible scope or error that wrote something ends by opening
 * an empty paragraph, and the next one starts on it, so callers must hand over a cursor standing
 * on a fresh block. Whether an entry showed anything travels back as a bool, which decides on the
 * blank lines between entries and on the help text taking the list's place. The styles come from
 * one shared set made on first use.
 */
#include "widgets/errors/QVErrorListText.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLogCollection.h"
#include "widgets/drawing/QVNSAttributedStringAdditions.h"
#include "widgets/drawing/QVOwnResourcesTextDocument.h"

#include <QApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>

namespace QVErrorListText {

namespace {

const QString kBundleName = QStringLiteral("Tallomir");
constexpr qreal listFontSize = 10;
// The bullet sits a point below the baseline: as a share of the 10-point line, in percent.
constexpr qreal bulletBaselineOffsetPercent = -10;

QTextCharFormat listFormat(bool bold, const QColor &color)
{
    QTextCharFormat format;
    QFont font = QApplication::font();
    font.setPointSizeF(listFontSize);
    font.setBold(bold);
    format.setFont(font);
    format.setForeground(color);
    return format;
}

QColor textColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

QTextBlockFormat indentedParagraph(qreal firstLine, qreal head)
{
    // A hanging indent: the margin holds the wrapped lines at head, and the text indent shifts the
    // first line from there. With firstLine 12 and head 26 the text indent is -14, so the first
    // line starts at 12.
    QTextBlockFormat format;
    format.setLeftMargin(head);
    format.setTextIndent(firstLine - head);
    return format;
}

// The formats of the list are made once per list, not once per entry: a list can hold many
// thousands of errors.
struct Formats
{
    QTextCharFormat scope = scopeAttributes();
    QTextCharFormat title = titleAttributes();
    QTextCharFormat message = messageAttributes();
    QTextCharFormat details = detailsAttributes();
    QTextImageFormat bullet = [] {
        QTextImageFormat image;
        image.setName(bulletImageName);
        image.setWidth(bulletWidth);
        image.setHeight(bulletWidth);
        image.setBaselineOffset(bulletBaselineOffsetPercent);
        return image;
    }();
};

const Formats &formats()
{
    // Built on the first call, so the application's font and palette must be ready by then; later
    // lists reuse it. The formats live until the program ends, which lets EntryWriter keep a
    // pointer to one.
    static const Formats shared;
    return shared;
}

// Writes the parts of one paragraph group: each non-empty part after a line break in its own style,
// the first on the block the cursor is at.
class EntryWriter
{
public:
    explicit EntryWriter(QTextCursor &cursor) : cursor(cursor) {}

    // `continuing`: the part goes on the paragraph written last, without a line break.
    void part(const QString &text, const QTextCharFormat &format, const QTextBlockFormat &paragraph,
              bool continuing = false)
    {
        if (text.isEmpty())
            return;
        // The first part takes over the empty block the cursor stands on; inserting another there
        // would leave a blank line above it.
        if (wrote && !continuing)
            cursor.insertBlock(paragraph, format);
        else
            cursor.setBlockFormat(paragraph);
        cursor.insertText(text, format);
        wrote = true;
        // Only the address is kept, so the format passed in must outlive the writer.
        last = &format;
    }
    void bullet(const QTextBlockFormat &paragraph)
    {
        cursor.setBlockFormat(paragraph);
        cursor.insertImage(formats().bullet);
        cursor.insertText(QStringLiteral(" "), formats().message);
        wrote = true;
        last = &formats().message;
    }
    void close()
    {
        // The default block format keeps the indent from carrying over to what follows. A group
        // that wrote nothing adds no paragraph.
        if (wrote)
            cursor.insertBlock(QTextBlockFormat(), *last);
    }
    bool wroteText() const { return wrote; }

private:
    QTextCursor &cursor;
    bool wrote = false;
    const QTextCharFormat *last = nullptr;
};

void appendActualError(QTextCursor &cursor, const QVErrorEntry &entry, qreal indent)
{
    const Formats &style = formats();
    // Past the bullet and a gap of 4: at indent 12 the text starts at 26 and the details at 38.
    const qreal textIndent = bulletWidth + indent + 4;
    EntryWriter writer(cursor);
    const QTextBlockFormat first = indentedParagraph(indent, textIndent);
    writer.bullet(first);
    // Continues the bullet's line; with an empty title the bullet stands alone and the message
    // starts below it.
    writer.part(entry.title(), style.title, first, true);
    writer.part(entry.message(), style.message, indentedParagraph(textIndent, textIndent));
    writer.part(entry.details(), style.details,
                indentedParagraph(textIndent + indentStep, textIndent + indentStep));
    writer.close();
}

QString logParagraphHTML()
{
    const QString format = QCoreApplication::translate(
        "QuorvexKit",
        "Your recent log messages. These will tell us what %@ was doing and may show errors logged in the "
        "background. To gather these log messages, open a terminal and copy and paste the following "
        "command:<br><br><b>%@</b><br><br>Press the <b>Return</b> key on your keyboard and wait, usually "
        "less than a minute, until your home folder opens with a file named <b>Quorvex.log.gzip</b> in it.  "
        "Attach <b>Quorvex.log.gzip</b> to your error report.");
    return QVFormat(format, kBundleName, QVLogCollectionCommand().toHtmlEscaped());
}

} // namespace

QTextCharFormat scopeAttributes()
{
    return listFormat(false, QColor(128, 128, 128));
}

QTextCharFormat errorAttributes()
{
    return listFormat(false, textColor());
}

QTextCharFormat titleAttributes()
{
    return listFormat(true, textColor());
}

QTextCharFormat messageAttributes()
{
    return listFormat(false, textColor());
}

QTextCharFormat detailsAttributes()
{
    QTextCharFormat format = listFormat(false, textColor());
    format.setFontItalic(true);
    return format;
}

bool appendError(QTextCursor &cursor, const QVErrorEntryRef &entry, qreal indent)
{
    if (!entry)
        return false;
    if (!entry->isScope()) {
        appendActualError(cursor, *entry, indent);
        return true;
    }
    // Checked before anything is written, so a scope without errors leaves no title behind.
    if (!QVErrorController::errorScopeContainsError(entry))
        return false;
    // An invisible scope writes nothing of its own and its children stay at the same indent; a
    // visible one at 12 puts them at 24.
    qreal childIndent = indent;
    if (!entry->isInvisibleScope()) {
        const Formats &style = formats();
        const QTextBlockFormat paragraph = indentedParagraph(indent, indent);
        EntryWriter writer(cursor);
        writer.part(entry->title(), style.title, paragraph);
        writer.part(entry->message(), style.message, paragraph);
        writer.part(entry->details(), style.details, paragraph);
        writer.close();
        childIndent = indent + indentStep;
    }
    // The results can be ignored: the check above already found an error under this scope, and
    // child scopes without one return without writing.
    for (const QVErrorEntryRef &child : *entry->errors)
        appendError(cursor, child, childIndent);
    return true;
}

QString errorAsAttributedString(const QVErrorEntryRef &entry, qreal indent)
{
    QVOwnResourcesTextDocument document;
    QTextCursor cursor(&document);
    if (!appendError(cursor, entry, indent))
        return QString();
    return QVOwnResourcesTextDocument::attributedStringOf(document);
}

QString generalHelpHTML()
{
    const QString format = QCoreApplication::translate(
        "QuorvexKit",
        "<body><em>An unexpected error occurred. Please click the <b>Send to Quorvex...</b> button below so "
        "our support team can help out.<br><br>To get a head start, would you include the following with "
        "your message?<br><br><ul><li>As much as you can remember about what you were doing in <b>%@</b> "
        "just before the error appeared.<br></li><li>%@</li></ul><br><b>Thank you</b> for sending these "
        "details. We'll have a look and get back to you soon!</em></body>");
    // The log paragraph is already HTML with its command escaped, so escaping it again here would
    // show its tags as text.
    return QVFormat(format, kBundleName, logParagraphHTML());
}

std::unique_ptr<QTextDocument> errorsAsDocument(const QVErrorEntryList &entries)
{
    auto document = std::make_unique<QVOwnResourcesTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    // Groups all insertions into one edit, so the document handles the change once, at
    // endEditBlock.
    cursor.beginEditBlock();
    cursor.insertText(QVFormat(QStringLiteral("%@ %@ (%@)"), kBundleName, QStringLiteral(TALLOMIR_VERSION),
                               QStringLiteral(TALLOMIR_BUNDLE_VERSION)),
                      formats().scope);
    cursor.insertBlock(QTextBlockFormat(), formats().scope);
    bool anyText = false;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const bool wrote = appendError(cursor, entries[index], indentStep);
        anyText = anyText || wrote;
        // The entry already ended by opening an empty paragraph; a second one turns that into the
        // blank line between two entries.
        if (wrote && index + 1 < entries.size())
            cursor.insertBlock(QTextBlockFormat(), formats().message);
    }
    if (anyText) {
        // A block length of 1 is the paragraph separator alone. The empty paragraph left by
        // closing the last entry is dropped, so that the list doesn't end in a blank line.
        if (cursor.block().length() == 1 && cursor.block().previous().isValid())
            cursor.deletePreviousChar();
    } else {
        const QString help =
            QVNSAttributedStringAdditions::attributedStringWithHTMLString(generalHelpHTML(), listFontSize);
        QVOwnResourcesTextDocument helpDocument;
        helpDocument.setHtml(help);
        cursor.insertFragment(QTextDocumentFragment(&helpDocument));
    }
    cursor.endEditBlock();
    return document;
}

QString errorsAsAttributedString(const QVErrorEntryList &entries)
{
    return QVOwnResourcesTextDocument::attributedStringOf(*errorsAsDocument(entries));
}

} // namespace QVErrorListText
