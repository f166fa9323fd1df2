// Checks laid out on paper from a check template: how many pages a print of the chosen checks
// takes, where each page lies, and each page drawn with the template's page elements and one check
// per entry. A partly used first sheet holds fewer checks and may be fed turned. In test mode the
// view draws one page of sample checks with their outlines, for lining the stock up.
#pragma once

#include "checks/TLMCheckDictionary.h"
#include "widgets/printing/ZARNPrintableView.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>

class TLMCheckChooserEntry;

class TLMCheckPrintingView : public ZARNPrintableView
{
public:
    using Entries = QList<std::shared_ptr<TLMCheckChooserEntry>>;

    // Not owned: the caller keeps the template alive while the view is in use.
    void setCheckTemplate(TLMCheckDictionary *checkTemplate) { m_checkTemplate = checkTemplate; }
    TLMCheckDictionary *checkTemplate() const { return m_checkTemplate; }
    void setCheckEntries(const Entries &entries) { m_checkEntries = entries; }
    const Entries &checkEntries() const { return m_checkEntries; }
    // Points right and up.
    void setHorizontalAdjustment(double points) { m_horizontalAdjustment = points; }
    double horizontalAdjustment() const { return m_horizontalAdjustment; }
    void setVerticalAdjustment(double points) { m_verticalAdjustment = points; }
    double verticalAdjustment() const { return m_verticalAdjustment; }
    void setPrintPartialFirstPage(bool partial) { m_printPartialFirstPage = partial; }
    bool printPartialFirstPage() const { return m_printPartialFirstPage; }
    void setNumberOfChecksOnPartialFirstPage(int32_t checks) { m_numberOfChecksOnPartialFirstPage = checks; }
    int32_t numberOfChecksOnPartialFirstPage() const { return m_numberOfChecksOnPartialFirstPage; }
    // 0: turned, from the left edge; 1: turned and centred; 2: upright in the first positions.
    void setPartialFirstPageOrientation(int32_t orientation) { m_partialFirstPageOrientation = orientation; }
    int32_t partialFirstPageOrientation() const { return m_partialFirstPageOrientation; }
    void setTestMode(bool testMode) { m_testMode = testMode; }
    bool testMode() const { return m_testMode; }

    QSizeF frameSize() const { return m_frameSize; }

    bool knowsPageRange(int &firstPage, int &lastPage) override;
    QRectF rectForPage(int page) override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

    // The transform that takes template coordinates of page `page` into the view, whose page
    // rectangle is `pageRect` on paper of `paperSize`.
    QTransform pageTransform(int page, const QRectF &pageRect, const QSizeF &paperSize) const;
    // The first entry and the number of entries that page `page` (from 1) holds.
    std::pair<int, int> checksOfPage(int page) const;

    // Whether a partly used first sheet applies: set, with at least one check on it.
    bool usesPartialFirstPage() const;
    // "Checks Down" of the template, 0 when below 1.
    int checksDown() const;

private:
    TLMCheckDictionary *m_checkTemplate = nullptr;
    Entries m_checkEntries;
    double m_horizontalAdjustment = 0;
    double m_verticalAdjustment = 0;
    bool m_printPartialFirstPage = false;
    int32_t m_numberOfChecksOnPartialFirstPage = 0;
    int32_t m_partialFirstPageOrientation = 0;
    bool m_testMode = false;
    QSizeF m_frameSize;
};
