// Changes made to styled text in place: an attribute set or removed in every run, bold faces, and
// a change of font family. The text is the kit's rich text (see QVOwnResourcesTextDocument.h);
// the document forms serve callers that build a document and keep it.
#pragma once

#include <QString>
#include <QVariant>

class QTextDocument;

// The attributes a run of styled text can carry. Values: a QFont, a QColor, the link's URL text,
// the underline style (QTextCharFormat::UnderlineStyle), the baseline offset (percent of the font's
// height), the obliqueness (0.1 when italic) and the paragraph's QTextBlockFormat.
enum class QVTextAttribute {
    Font,
    ForegroundColor,
    Link,
    Underline,
    BaselineOffset,
    Obliqueness,
    ParagraphStyle
};

namespace QVNSMutableAttributedStringAdditions {

// Sets the attribute in every run; an invalid value removes it from the runs that have it, leaving
// their other attributes.
void replaceAttribute(QString &attributedString, QVTextAttribute name, const QVariant &value);
void replaceAttribute(QTextDocument &document, QVTextAttribute name, const QVariant &value);
// Every run that has a font takes its bold face from the kit's bold-font cache.
void boldFace(QString &attributedString);
void boldFace(QTextDocument &document);
// Every run's font in the family; a run without a font gets the family at 13 points.
void substituteFontFamily(QString &attributedString, const QString &family);
void substituteFontFamily(QTextDocument &document, const QString &family);

} // namespace QVNSMutableAttributedStringAdditions
