// Checks printed to PDF with the shipped templates, and read back word by word.
#pragma once

#include "checks/TLMCheckPrintingView.h"
#include "checks/TLMCheckTemplateStore.h"
#include "model/checks/TLMCheckChooserEntry.h"
#include "platform/QVPrintInfo.h"
#include "support/TestPdfText.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Takes checks from template to PDF and back: SetUp loads the templates, checks() makes the rows,
// print() runs a view into a file in the temporary folder and reads its text, and boxOnPage()
// gives the place where a template element should appear, for comparison with that text.
class CheckPrintFixture : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    std::unique_ptr<TLMCheckTemplateStore> store;

    void SetUp() override
    {
        TLMCheckTemplateStore::Environment environment;
        environment.supportFolder = folder.path();
        environment.applicationTemplatesPath = QStringLiteral(":/Check Templates.plist");
        store = TLMCheckTemplateStore::load(environment);
        ASSERT_NE(store, nullptr);
        // The two accessors below index this list at 0 and 1, so a different count stops the test
        // here.
        ASSERT_EQ(store->applicationTemplates().size(), 2);
    }

    TLMCheckDictionary &threePerPage() const { return *store->applicationTemplates().at(0); }
    TLMCheckDictionary &voucher() const { return *store->applicationTemplates().at(1); }

    // Rows differ in payee, amount and number, so any text found on a page identifies its check:
    // the first is Payee1, -100.01, number 1001; the second Payee2, -200.02, number 1002.
    static TLMCheckPrintingView::Entries checks(int count)
    {
        TLMCheckPrintingView::Entries made;
        for (int i = 0; i < count; ++i) {
            auto source = TLMAccountEntry::make();
            source->setIdee(QVUIIDMake(1, i + 1));
            source->setToFrom(QStringLiteral("Payee%1").arg(i + 1));
            source->setAmount(-(100.0 * (i + 1) + (i + 1) / 100.0));
            source->setDate(20260315);
            auto row = TLMCheckChooserEntry::chooserEntryWithEntry(*source);
            row->setCheckNumberToPrint(1001 + i);
            made.append(row);
        }
        return made;
    }

    TestPdfText print(TLMCheckPrintingView &view, const char *name)
    {
        // US Letter in points with no margins, so positions on the paper need no offset before
        // they are compared.
        QVariantMap info{{QVPrintInfo::paperWidthKey, 612.0},
                         {QVPrintInfo::paperHeightKey, 792.0},
                         {QVPrintInfo::orientationKey, 0},
                         {QVPrintInfo::topMarginKey, 0.0},
                         {QVPrintInfo::bottomMarginKey, 0.0},
                         {QVPrintInfo::leftMarginKey, 0.0},
                         {QVPrintInfo::rightMarginKey, 0.0},
                         {QVPrintInfo::paperNameKey, QStringLiteral("na-letter")},
                         {QVPrintInfo::pdfFileKey, folder.filePath(QLatin1String(name))}};
        auto operation = ZARNPrintOperation::printOperationWithView(&view, info);
        // A print panel would wait for a user, so it is turned off.
        operation->setShowsPrintPanel(false);
        EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed)
            << operation->errors().join('\n').toStdString();
        return TestReadPdfText(folder.filePath(QLatin1String(name)));
    }

    // The element's box on a page of `paperHeight`, from the page's top left, for the check whose
    // lower-left corner is `corner`.
    static QRectF boxOnPage(const TLMCheckDictionary &element, const QPointF &corner,
                            double paperHeight = 792)
    {
        // Templates measure upwards from the lower left, while the returned box measures down from
        // the top. With a corner at 0, a Position y of 100 and a height of 20, the top is 792 -
        // 100 - 20 = 672.
        const QPointF position = corner + element.point(QStringLiteral("Position"));
        const QSizeF size = element.size(QStringLiteral("Size"));
        return {position.x(), paperHeight - position.y() - size.height(), size.width(), size.height()};
    }

    // Gives the first element of that kind, or null when the template has none.
    static TLMCheckDictionaryRef elementOfKind(const TLMCheckDictionary &checkTemplate, const QString &kind)
    {
        for (const TLMCheckDictionaryRef &element :
             checkTemplate.elements(TLMCheckDictionary::checkElementsKey))
            if (element->string(QStringLiteral("Kind")) == kind)
                return element;
        return nullptr;
    }
};
