// The words of a PDF file with their places, as pdftotext reads them (-bbox-layout): each word's
// page (from 1), its box in points from the page's top left, and the line it stands in (counted
// over the whole file), for tests that check what a print put where.
#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

struct TestPdfWord
{
    int page = 0;
    QRectF box;
    int line = 0;
    QString text;
};

struct TestPdfText
{
    QList<TestPdfWord> words;
    QList<QSizeF> pageSizes;
    QString error;

    int pageCount() const { return int(pageSizes.size()); }
    // The words of each line, joined by single spaces, in reading order.
    QStringList lines() const
    {
        QStringList result;
        int line = -1;
        for (const TestPdfWord &word : words) {
            if (word.line != line) {
                result.append(word.text);
                line = word.line;
            } else {
                result.last() += u' ' + word.text;
            }
        }
        return result;
    }
    QList<TestPdfWord> wordsOnPage(int page) const
    {
        QList<TestPdfWord> result;
        for (const TestPdfWord &word : words)
            if (word.page == page)
                result.append(word);
        return result;
    }
    // Every word equal to `text`.
    QList<TestPdfWord> find(const QString &text) const
    {
        QList<TestPdfWord> result;
        for (const TestPdfWord &word : words)
            if (word.text == text)
                result.append(word);
        return result;
    }
    // The box around the words of the line holding `word`.
    QRectF lineBox(const TestPdfWord &word) const
    {
        QRectF box;
        for (const TestPdfWord &other : words)
            if (other.line == word.line)
                box = box.isNull() ? other.box : box.united(other.box);
        return box;
    }
    QString lineText(const TestPdfWord &word) const
    {
        QStringList parts;
        for (const TestPdfWord &other : words)
            if (other.line == word.line)
                parts.append(other.text);
        return parts.join(u' ');
    }
};

inline TestPdfText TestReadPdfText(const QString &path)
{
    TestPdfText result;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        result.error =
            QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    QXmlStreamReader xml(process.readAllStandardOutput());
    int page = 0;
    int line = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attribute = [&xml](const char *name) {
            return xml.attributes().value(QLatin1String(name)).toDouble();
        };
        if (xml.name() == u"page") {
            ++page;
            result.pageSizes.append(QSizeF(attribute("width"), attribute("height")));
        } else if (xml.name() == u"line") {
            ++line;
        } else if (xml.name() == u"word") {
            TestPdfWord word;
            word.page = page;
            word.line = line;
            word.box = QRectF(QPointF(attribute("xMin"), attribute("yMin")),
                              QPointF(attribute("xMax"), attribute("yMax")));
            word.text = xml.readElementText();
            result.words.append(word);
        }
    }
    if (xml.hasError())
        result.error = xml.errorString();
    return result;
}
