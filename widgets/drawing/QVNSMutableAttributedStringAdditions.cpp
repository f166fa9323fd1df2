/*
 * Edits rich text by changing the formats of a text document. The string forms parse the text into
 * a temporary document, run the document form on it and write the result back over the caller's
 * string. The document forms pass a small change to changeEveryRun, which applies it run by run;
 * only the paragraph style goes to whole blocks instead.
 */
#include "widgets/drawing/QVNSMutableAttributedStringAdditions.h"

#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/drawing/QVOwnResourcesTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace QVNSMutableAttributedStringAdditions {

namespace {

// Changes the format of every run of the document; the changes are gathered first, since setting a
// format merges and splits the runs being walked.
void changeEveryRun(QTextDocument &document, const std::function<void(QTextCharFormat &)> &change)
{
    struct Run
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            change(format);
            runs.append({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(&document);
    // The stored positions count from the start of the document and stay valid, since only formats
    // change and no characters.
    for (const Run &run : runs) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        // Replaces the whole format instead of merging it; a merge would leave in place the
        // properties that a change has cleared.
        cursor.setCharFormat(run.format);
    }
}

void edit(QString &attributedString, const std::function<void(QTextDocument &)> &change)
{
    if (attributedString.isEmpty())
        return;
    const std::unique_ptr<QTextDocument> document =
        QVOwnResourcesTextDocument::withAttributedString(attributedString);
    change(*document);
    attributedString = QVOwnResourcesTextDocument::attributedStringOf(*document);
}

// Weight or italics alone do not count as a font: a run with only those is skipped by boldFace and
// gets 13 points in substituteFontFamily.
bool hasFont(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize) ||
           format.hasProperty(QTextFormat::FontPixelSize);
}

} // namespace

void replaceAttribute(QTextDocument &document, QVTextAttribute name, const QVariant &value)
{
    if (document.isEmpty())
        return;
    // Paragraph formatting belongs to blocks, not runs, so it is set on the whole document at once
    // and never reaches the switch below. An invalid value resets every block to the default
    // format.
    if (name == QVTextAttribute::ParagraphStyle) {
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        cursor.setBlockFormat(value.isValid() ? value.value<QTextFormat>().toBlockFormat()
                                              : QTextBlockFormat());
        return;
    }
    const bool removing = !value.isValid();
    changeEveryRun(document, [&](QTextCharFormat &format) {
        switch (name) {
        case QVTextAttribute::Font:
            if (removing) {
                // Italics go with the font, and they are also what Obliqueness sets, so removing
                // the font removes that too. Underlines stay.
                for (int property :
                     {QTextFormat::FontFamilies, QTextFormat::FontPointSize, QTextFormat::FontPixelSize,
                      QTextFormat::FontWeight, QTextFormat::FontItalic})
                    format.clearProperty(property);
            } else {
                // Writes all font properties, including italics and underline, so a font has to be
                // set before Underline or Obliqueness, not after.
                format.setFont(value.value<QFont>());
            }
            break;
        case QVTextAttribute::ForegroundColor:
            removing ? format.clearForeground() : format.setForeground(value.value<QColor>());
            break;
        case QVTextAttribute::Link:
            format.setAnchor(!removing);
            if (removing)
                format.clearProperty(QTextFormat::AnchorHref);
            else
                format.setAnchorHref(value.toString());
            break;
        case QVTextAttribute::Underline:
            // An underline can be held in either of two properties; clearing only the style would
            // leave one that was set through FontUnderline.
            format.clearProperty(QTextFormat::FontUnderline);
            if (removing)
                format.clearProperty(QTextFormat::TextUnderlineStyle);
            else
                format.setUnderlineStyle(QTextCharFormat::UnderlineStyle(value.toInt()));
            break;
        case QVTextAttribute::BaselineOffset:
            removing ? format.clearProperty(QTextFormat::TextBaselineOffset)
                     : format.setBaselineOffset(value.toReal());
            break;
        case QVTextAttribute::Obliqueness:
            // Any value other than 0 means italic. A value of 0 stores an explicit upright, while
            // removal leaves the run without a setting of its own.
            removing ? format.clearProperty(QTextFormat::FontItalic)
                     : format.setFontItalic(value.toReal() != 0);
            break;
        case QVTextAttribute::ParagraphStyle:
            break;
        }
    });
}

void replaceAttribute(QString &attributedString, QVTextAttribute name, const QVariant &value)
{
    edit(attributedString, [&](QTextDocument &document) { replaceAttribute(document, name, value); });
}

void boldFace(QTextDocument &document)
{
    changeEveryRun(document, [](QTextCharFormat &format) {
        // A run without a font is left alone, because setFont would pin it to a complete default
        // font.
        if (hasFont(format))
            format.setFont(QVBoldFontCache::cachedBoldFontForFont(format.font()));
    });
}

void boldFace(QString &attributedString)
{
    edit(attributedString, [](QTextDocument &document) { boldFace(document); });
}

void substituteFontFamily(QTextDocument &document, const QString &family)
{
    changeEveryRun(document, [&](QTextCharFormat &format) {
        // Has to be checked before the family is set, which would itself make the run count as
        // having a font. A run with a family but no size gets no size here.
        if (!hasFont(format))
            format.setFontPointSize(13);
        format.setFontFamilies(QStringList{family});
    });
}

void substituteFontFamily(QString &attributedString, const QString &family)
{
    edit(attributedString, [&](QTextDocument &document) { substituteFontFamily(document, family); });
}

} // namespace QVNSMutableAttributedStringAdditions
