// The alignment window: the user prints a test page of sample checks over a grid, moves the sample
// checks on screen by as much as the printout is off, and Done keeps the offsets for the printer and
// template. Closing the window any other way keeps the offsets it opened with and stores nothing.
#pragma once

#include "checks/TLMCheckDictionary.h"
#include "checks/TLMCheckPrintingAdjustAlignmentViews.h"

#include <QObject>
#include <QVariantMap>

#include <functional>

class QAbstractButton;
class QDialog;
class QLabel;
class QScrollArea;
class QWidget;

class TLMCheckPrintingAdjustAlignmentController
    : public QObject,
      public TLMCheckPrintingAdjustAlignmentCheckPrintingViewDelegate
{
    Q_OBJECT

public:
    // The user default holding every printer and template pair's offsets.
    static const QString adjustmentsDefaultsKey;
    // The key of a pair: the printer's name (empty for a PDF file) and the template's "ID".
    static QString adjustmentKey(const QString &printerName, const QString &templateID);
    // The printer's name as the user reads it: a PDF file has none of its own.
    static QString printerTitle(const QString &printerName);
    // The keys held while the user clicks; tests give their own.
    static Qt::KeyboardModifiers keyboardModifiers();
    static void setKeyboardModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers);

    static TLMCheckPrintingAdjustAlignmentController &sharedCheckPrintingAdjustAlignmentController();
    TLMCheckPrintingAdjustAlignmentController();
    ~TLMCheckPrintingAdjustAlignmentController() override;

    QDialog *window() const { return m_window; }
    // The template is not owned.
    void setCheckTemplate(TLMCheckDictionary *checkTemplate);
    TLMCheckDictionary *checkTemplate() const { return m_checkTemplate; }
    // The print settings naming the printer (its name, or a PDF file), which the test page uses.
    void setPrinter(const QVariantMap &printInfo);
    QString printerName() const;
    bool hasPrinter() const { return m_hasPrinter; }

    void setInitialHorizontalAdjustment(float points);
    void setInitialVerticalAdjustment(float points);
    void setHorizontalAdjustment(float points);
    float horizontalAdjustment() const { return m_horizontalAdjustment; }
    void setVerticalAdjustment(float points);
    float verticalAdjustment() const { return m_verticalAdjustment; }
    float lastPrintedHorizontalAdjustment() const { return m_lastPrintedHorizontalAdjustment; }
    float lastPrintedVerticalAdjustment() const { return m_lastPrintedVerticalAdjustment; }

    // Shows the window modally; true when Done ended it, false when it was closed (the offsets
    // then back to where they were) or could not show.
    bool run();
    void printButton();
    void doneButton();
    // By the button's tag: -1 reset, 0 left, 1 down, 2 right, 3 up.
    void adjustAlignmentButton(int tag);

    TLMCheckPrintingAdjustAlignmentBaseCheckPrintingView *baseView() const { return m_baseView; }
    TLMCheckPrintingAdjustAlignmentCheckPrintingView *alignmentView() const { return m_alignmentView; }
    QWidget *documentView() const { return m_documentView; }
    void syncAlignmentScrollView();

    void checkPrintingAdjustAlignmentCheckPrintingViewAlignmentDidChange(
        TLMCheckPrintingAdjustAlignmentCheckPrintingView &view, const QPoint &origin) override;

private:
    void loadWindow();
    void layOutStatement();
    void syncBaseViewVisibility();

    QDialog *m_window = nullptr;
    QScrollArea *m_alignmentScrollView = nullptr;
    QLabel *m_statementField = nullptr;
    QWidget *m_instructionsView = nullptr;
    QWidget *m_documentView = nullptr;
    TLMCheckPrintingAdjustAlignmentBaseCheckPrintingView *m_baseView = nullptr;
    TLMCheckPrintingAdjustAlignmentCheckPrintingView *m_alignmentView = nullptr;
    TLMCheckDictionary *m_checkTemplate = nullptr;
    QVariantMap m_printInfo;
    bool m_hasPrinter = false;
    float m_horizontalAdjustment = 0;
    float m_verticalAdjustment = 0;
    float m_lastPrintedHorizontalAdjustment = 0;
    float m_lastPrintedVerticalAdjustment = 0;
    bool m_syncPending = false;
};
