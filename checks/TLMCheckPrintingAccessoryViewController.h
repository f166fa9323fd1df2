// The print panel's check controls: the template, a partly used first sheet and the alignment of
// the chosen printer and template. Every change goes at once into the check printing view and the
// paper size of the print, so that the preview shows the checks as they will print; the chosen
// template is kept in the account when the panel closes, printed or cancelled.
#pragma once

#include "checks/TLMCheckDictionary.h"
#include "widgets/printing/ZARNPrintPanelAccessory.h"

#include <QComboBox>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVAlert;
class TLMAccount;
class TLMCheckPrintingView;
class TLMCheckTemplateEditorController;
class TLMCheckTemplateStore;
class ZARNPrintOperation;

// The template pop-up: asks for its items to be rebuilt each time it opens, so that the keys held
// at that moment count.
class TLMCheckPrintingAccessoryTemplateButton : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;

Q_SIGNALS:
    void aboutToShow();
};

class TLMCheckPrintingAccessoryViewController : public ZARNPrintPanelAccessory
{
    Q_OBJECT

public:
    static TLMCheckPrintingAccessoryViewController &sharedCheckPrintingAccessoryViewController();
    // On `store` (not owned), or on the shared store when none is given.
    explicit TLMCheckPrintingAccessoryViewController(TLMCheckTemplateStore *store = nullptr);
    ~TLMCheckPrintingAccessoryViewController() override;

    QWidget *view() override { return m_view; }
    QList<QPair<QString, QString>> localizedSummaryItems() const override { return {}; }
    bool commitEditing() override { return true; }

    TLMCheckTemplateStore *templateStore() const;
    // The editor that "Manage Templates…" opens: the shared one unless given (not owned).
    void setTemplateEditor(TLMCheckTemplateEditorController *editor) { m_editor = editor; }

    // The operation being set up, whose view is a check printing view; not owned.
    void setPrintOperation(ZARNPrintOperation *operation) { m_printOperation = operation; }
    ZARNPrintOperation *printOperation() const { return m_printOperation; }
    void setAccount(TLMAccount *account) { m_account = account; }
    TLMAccount *account() const { return m_account; }

    void populate();
    // Keeps the template's "ID" in the account and its database; failures are shown.
    void save();
    void setTemplate(const TLMCheckDictionaryRef &checkTemplate);
    const TLMCheckDictionaryRef &checkTemplate() const { return m_template; }
    // Whole points.
    void setHorizontalAdjustment(double points);
    double horizontalAdjustment() const { return m_horizontalAdjustment; }
    void setVerticalAdjustment(double points);
    double verticalAdjustment() const { return m_verticalAdjustment; }

    void populateTemplateButton();
    // The pop-up index of a template of the store (by identity); -1 for none.
    int templateButtonIndexOfTemplate(const TLMCheckDictionaryRef &checkTemplate) const;
    void partialFirstPageUISync();
    void printViewSync();
    // Reads the adjustments of the printer and template when the printer changed since the last
    // check (always after a template change).
    void updatePrinter();
    void askUserToPerformFirstAlignmentForPrinterAndTemplate();
    void runCleanup();

    void templateButton(int index);
    void adjustAlignmentButton();
    void manageTemplates();

    QAbstractButton *adjustAlignmentButtonControl() const { return m_adjustAlignmentButton; }
    bool previewNeedsDisplayFlag() const { return m_previewNeedsDisplay; }

    // How the first-use question is answered: the alert's answer (0 "Yes", 1 "No"). Tests answer.
    static void setAlertRunner(std::function<qint64(QVAlert &)> runner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadView();
    void attachToPanel();
    TLMCheckPrintingView *printView() const;
    QString currentPrinterName() const;
    QString templateID() const;
    int applicationCount() const;
    int customCount() const;

    QPointer<QWidget> m_view;
    TLMCheckPrintingAccessoryTemplateButton *m_templateButton = nullptr;
    QComboBox *m_partialFirstPageNumberOfChecksButton = nullptr;
    QComboBox *m_partialFirstPageOrientationButton = nullptr;
    QAbstractButton *m_partialFirstPageButton = nullptr;
    QAbstractButton *m_adjustAlignmentButton = nullptr;
    QLabel *m_partialFirstPageChecksLabel = nullptr;
    ZARNPrintOperation *m_printOperation = nullptr;
    TLMCheckDictionaryRef m_template;
    int m_horizontalAdjustment = 0;
    int m_verticalAdjustment = 0;
    TLMAccount *m_account = nullptr;
    // The printer seen at the last check; none forces a re-read.
    std::optional<QString> m_lastPrinter;
    bool m_previewNeedsDisplay = false;
    TLMCheckTemplateStore *m_store = nullptr;
    TLMCheckTemplateEditorController *m_editor = nullptr;
    QPointer<QWidget> m_panelWindow;
};
