/*
 * Drives the check options shown inside a print panel: the template, a partly used first sheet and
 * the printer alignment. Choices go from the widgets through printViewSync() to the check view and
 * the operation's print info, and then a signal asks for a new preview. Alignment offsets live in
 * the user defaults under a printer and template key; updatePrinter() skips loading them while
 * m_lastPrinter matches, so code that needs a fresh read clears it first. The shared instance
 * moves its view from panel to panel, attaching when the view gains a new window and saving and
 * detaching when the dialog finishes.
 */
#include "checks/TLMCheckPrintingAccessoryViewController.h"

#include "checks/TLMCheckPrintingAdjustAlignmentController.h"
#include "checks/TLMCheckPrintingView.h"
#include "checks/TLMCheckTemplateEditorController.h"
#include "checks/TLMCheckTemplateStore.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "platform/QVPrintInfo.h"
#include "platform/QVUserDefaults.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include "ui_CheckPrintingAccessory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

// Stored as the item's data, so the command is recognized whatever its position or translated
// title.
const QString manageTemplatesMarker = QStringLiteral("manageTemplates");
using Alignment = TLMCheckPrintingAdjustAlignmentController;

// While no runner is set, the alert is run modally in the usual way.
std::function<qint64(QVAlert &)> &alertRunner()
{
    static std::function<qint64(QVAlert &)> runner;
    return runner;
}

} // namespace

void TLMCheckPrintingAccessoryTemplateButton::showPopup()
{
    // The signal goes out before the list opens, so the items are rebuilt in time to be shown.
    Q_EMIT aboutToShow();
    QComboBox::showPopup();
}

void TLMCheckPrintingAccessoryViewController::setAlertRunner(std::function<qint64(QVAlert &)> runner)
{
    alertRunner() = std::move(runner);
}

TLMCheckPrintingAccessoryViewController &
TLMCheckPrintingAccessoryViewController::sharedCheckPrintingAccessoryViewController()
{
    // Made on first use and gone before the application, whose widgets it holds.
    static QPointer<TLMCheckPrintingAccessoryViewController> shared;
    // The pointer turns null when the controller is deleted, by the quit handler or by anyone
    // else, so no stale address is returned.
    if (!shared) {
        shared = new TLMCheckPrintingAccessoryViewController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

// A null store means the shared one, looked up at each use. The view must be loaded before
// setTemplate(), which works on its widgets; passing null there selects the first application
// template.
TLMCheckPrintingAccessoryViewController::TLMCheckPrintingAccessoryViewController(TLMCheckTemplateStore *store)
    : m_store(store)
{
    loadView();
    setTemplate(nullptr);
}

TLMCheckPrintingAccessoryViewController::~TLMCheckPrintingAccessoryViewController()
{
    // The panel may still hold the view in its layout; the view goes with whichever ends first.
    delete m_view.data();
}

void TLMCheckPrintingAccessoryViewController::loadView()
{
    m_view = new QWidget;
    Ui::CheckPrintingAccessory form;
    form.setupUi(m_view);
    m_templateButton = form.templateButton;
    m_partialFirstPageButton = form.partialFirstPageButton;
    m_partialFirstPageNumberOfChecksButton = form.partialFirstPageNumberOfChecksButton;
    m_partialFirstPageChecksLabel = form.partialFirstPageChecksLabel;
    m_partialFirstPageOrientationButton = form.partialFirstPageOrientationButton;
    m_adjustAlignmentButton = form.adjustAlignmentButton;
    // The item data, not the position, is what the print view receives as the orientation, so the
    // order of the items can change without changing their meaning.
    m_partialFirstPageOrientationButton->clear();
    m_partialFirstPageOrientationButton->addItem(tr("Sideways, from the left edge"), 0);
    m_partialFirstPageOrientationButton->addItem(tr("Sideways, centered"), 1);
    m_partialFirstPageOrientationButton->addItem(tr("Upright, at the top"), 2);

    connect(m_templateButton, &TLMCheckPrintingAccessoryTemplateButton::aboutToShow, this,
            &TLMCheckPrintingAccessoryViewController::populateTemplateButton);
    // activated comes from a user's choice and not from setCurrentIndex(), so selecting an item in
    // code does not run templateButton() again.
    connect(m_templateButton, &QComboBox::activated, this,
            &TLMCheckPrintingAccessoryViewController::templateButton);
    connect(m_partialFirstPageButton, &QAbstractButton::clicked, this, [this] {
        partialFirstPageUISync();
        printViewSync();
    });
    connect(m_partialFirstPageNumberOfChecksButton, &QComboBox::activated, this, [this] {
        partialFirstPageUISync();
        printViewSync();
    });
    connect(m_partialFirstPageOrientationButton, &QComboBox::activated, this, [this] { printViewSync(); });
    connect(m_adjustAlignmentButton, &QAbstractButton::clicked, this, [this] { adjustAlignmentButton(); });
    // Coming back to the application checks the printer again; with an unchanged name
    // updatePrinter() returns early and nothing is reloaded.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_view->isVisible())
            updatePrinter();
    });
    // The view has no panel yet at this point. The filter tells when it gets one.
    m_view->installEventFilter(this);
}

bool TLMCheckPrintingAccessoryViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        attachToPanel();
    return ZARNPrintPanelAccessory::eventFilter(watched, event);
}

// The panel that shows the view tells of a printer change through its printer pop-up, and ends its
// use when it closes, whether it printed or not.
void TLMCheckPrintingAccessoryViewController::attachToPanel()
{
    QWidget *window = m_view->window();
    // A view without a parent is its own window, so there is no panel to attach to. The second
    // test keeps repeated show and parent events from connecting the same panel twice.
    if (window == m_view || window == m_panelWindow)
        return;
    // Cuts the previous window's own signals, so its closing no longer detaches the view from the
    // new panel.
    if (m_panelWindow)
        disconnect(m_panelWindow, nullptr, this, nullptr);
    m_panelWindow = window;
    if (auto *printers = window->findChild<QComboBox *>(QStringLiteral("printPanel_Printer_PopUp")))
        // Queued: the panel first takes the new printer into the operation's settings.
        connect(
            printers, &QComboBox::currentIndexChanged, this, [this] { updatePrinter(); },
            Qt::QueuedConnection);
    if (auto *dialog = qobject_cast<QDialog *>(window))
        connect(dialog, &QDialog::finished, this, &TLMCheckPrintingAccessoryViewController::runCleanup);
    // Forces the next updatePrinter() to load the offsets even if this panel starts with the
    // printer used last.
    m_lastPrinter.reset();
}

void TLMCheckPrintingAccessoryViewController::runCleanup()
{
    // Saved while the template choice is still current. Taking the view out of the panel sends
    // another parent change through eventFilter(), which attachToPanel() ignores because the view
    // is then its own window.
    save();
    // The one view serves every print: it leaves the closing panel rather than go with it.
    if (m_view && m_view->parentWidget())
        m_view->setParent(nullptr);
}

TLMCheckTemplateStore *TLMCheckPrintingAccessoryViewController::templateStore() const
{
    return m_store ? m_store : TLMCheckTemplateStore::sharedCheckTemplateStore();
}

TLMCheckPrintingView *TLMCheckPrintingAccessoryViewController::printView() const
{
    // Null without an operation or when it prints some other kind of view; callers test for that.
    return m_printOperation ? dynamic_cast<TLMCheckPrintingView *>(m_printOperation->view()) : nullptr;
}

QString TLMCheckPrintingAccessoryViewController::templateID() const
{
    return m_template ? m_template->string(QStringLiteral("ID")) : QString();
}

int TLMCheckPrintingAccessoryViewController::applicationCount() const
{
    const TLMCheckTemplateStore *store = templateStore();
    return store ? int(store->applicationTemplates().size()) : 0;
}

int TLMCheckPrintingAccessoryViewController::customCount() const
{
    const TLMCheckTemplateStore *store = templateStore();
    return store ? int(store->customTemplates().size()) : 0;
}

void TLMCheckPrintingAccessoryViewController::populateTemplateButton()
{
    // Lists application, custom and user templates in that order. templateButtonIndexOfTemplate()
    // and templateButton() compute positions from this layout, so a change to the groups or
    // separators must be made in all three.
    TLMCheckTemplateStore *store = templateStore();
    m_templateButton->clear();
    if (!store)
        return;
    for (const TLMCheckDictionaryRef &each : store->applicationTemplates())
        m_templateButton->addItem(each->string(QStringLiteral("Name")));
    // An empty custom group gets no separator either, which is why the position formulas treat a
    // custom count of zero as a special case.
    if (!store->customTemplates().isEmpty()) {
        m_templateButton->insertSeparator(m_templateButton->count());
        for (const TLMCheckDictionaryRef &each : store->customTemplates())
            m_templateButton->addItem(each->string(QStringLiteral("Name")));
    }
    const bool user = !store->userTemplates().isEmpty();
    if (user) {
        m_templateButton->insertSeparator(m_templateButton->count());
        for (const TLMCheckDictionaryRef &each : store->userTemplates())
            m_templateButton->addItem(each->string(QStringLiteral("Name")));
    }
    // Without user templates the command stays hidden unless Alt is held while the list is being
    // filled.
    if (user || Alignment::keyboardModifiers().testFlag(Qt::AltModifier)) {
        m_templateButton->insertSeparator(m_templateButton->count());
        m_templateButton->addItem(TLMLocalized("Manage Templates…"), manageTemplatesMarker);
    }
    // Clearing the box lost its selection, so the template in use is selected again.
    const int index = templateButtonIndexOfTemplate(m_template);
    if (index >= 0)
        m_templateButton->setCurrentIndex(index);
}

int TLMCheckPrintingAccessoryViewController::templateButtonIndexOfTemplate(
    const TLMCheckDictionaryRef &checkTemplate) const
{
    TLMCheckTemplateStore *store = templateStore();
    if (!store || !checkTemplate)
        return -1;
    // With 3 application and 2 custom templates the positions are 0 to 2, a separator at 3, 4 and
    // 5, a separator at 6, and user templates from 7: 3 + 2 + 1 + 1 + 0. Without custom templates
    // the user ones start at 4.
    const int applications = applicationCount();
    const int customs = customCount();
    if (const qsizetype i = store->applicationTemplates().indexOf(checkTemplate); i >= 0)
        return int(i);
    if (const qsizetype j = store->customTemplates().indexOf(checkTemplate); j >= 0)
        return applications + 1 + int(j);
    if (const qsizetype k = store->userTemplates().indexOf(checkTemplate); k >= 0)
        return applications + customs + (customs > 0 ? 1 : 0) + 1 + int(k);
    return -1;
}

void TLMCheckPrintingAccessoryViewController::setTemplate(const TLMCheckDictionaryRef &checkTemplate)
{
    TLMCheckTemplateStore *store = templateStore();
    TLMCheckDictionaryRef chosen = checkTemplate;
    // A template whose ID the store does not know is replaced by the first application template.
    // Without a store or application templates the result is null, which the other methods allow
    // for.
    if (!chosen || !store || !store->templateWithID(chosen->string(QStringLiteral("ID"))))
        chosen = store && !store->applicationTemplates().isEmpty() ? store->applicationTemplates().first()
                                                                   : nullptr;
    m_template = chosen;
    // The box may still be empty, as it is during construction, so the computed position is
    // checked against its count as well.
    const int index = templateButtonIndexOfTemplate(m_template);
    if (index >= 0 && index < m_templateButton->count())
        m_templateButton->setCurrentIndex(index);
    // The number of choices depends on the template's checks per sheet. The boxes are rebuilt
    // first because printViewSync() reads them.
    partialFirstPageUISync();
    printViewSync();
}

void TLMCheckPrintingAccessoryViewController::templateButton(int index)
{
    TLMCheckTemplateStore *store = templateStore();
    if (!store)
        return;
    // This test has to come before the arithmetic, which would take the command for a user
    // template beyond the end of the list and ignore it.
    if (m_templateButton->itemData(index).toString() == manageTemplatesMarker) {
        manageTemplates();
        return;
    }
    const int applications = applicationCount();
    const int customs = customCount();
    if (index < applications) {
        setTemplate(store->applicationTemplates().at(index));
    } else if (customs > 0 && index - applications - 1 < customs) {
        setTemplate(store->customTemplates().at(index - applications - 1));
    } else {
        // The reverse of templateButtonIndexOfTemplate(): with 3 application and 2 custom
        // templates, position 7 gives 7 - 3 - 1 - 3 = 0, the first user template.
        const int user = index - applications - 1 - (customs > 0 ? customs + 1 : 0);
        if (user < 0 || user >= store->userTemplates().size())
            return;
        setTemplate(store->userTemplates().at(user));
    }
    // The adjustments belong to the printer and template pair: read the new pair's.
    m_lastPrinter.reset();
    updatePrinter();
}

void TLMCheckPrintingAccessoryViewController::manageTemplates()
{
    TLMCheckTemplateStore *store = templateStore();
    if (!store || !m_template)
        return;
    // Remembers the partial first page as a count, with 0 for off, because populate() below
    // unchecks it.
    const int partialChecks = m_partialFirstPageButton->isEnabled() && m_partialFirstPageButton->isChecked()
                                  ? m_partialFirstPageNumberOfChecksButton->currentIndex() + 1
                                  : 0;
    // The user's pick left the box on the command itself, so it goes back to the template in use.
    m_templateButton->setCurrentIndex(templateButtonIndexOfTemplate(m_template));

    TLMCheckDictionaryRef edited;
    // The editor opens on the template in use if that is a user template, else on the first user
    // template. With none, it gets a deep copy under a new ID, so that edits leave the source
    // template unchanged.
    if (!store->userTemplates().isEmpty()) {
        edited = store->userTemplates().contains(m_template) ? m_template : store->userTemplates().first();
    } else {
        edited = m_template->deepCopy();
        edited->setValue(QStringLiteral("ID"), QVCreateUUIDString());
        edited->setValue(QStringLiteral("Name"), TLMLocalized("Untitled Template"));
        store->userTemplates().append(edited);
    }
    // The ID of the template in use, which may differ from the edited one. It is noted before the
    // editor runs, since that template may be gone afterwards.
    const QString identifier = templateID();
    TLMCheckTemplateEditorController &editor =
        m_editor ? *m_editor : TLMCheckTemplateEditorController::sharedCheckTemplateEditorController();
    editor.setTemplate(edited);
    editor.run();

    // The template in use no longer exists: fall back to the first application template and load
    // the offsets for that pair. The partial first page is not restored on this path.
    if (!store->templateWithID(identifier)) {
        populateTemplateButton();
        setTemplate(nullptr);
        m_lastPrinter.reset();
        updatePrinter();
        return;
    }
    if (m_account) {
        // populate() takes its template from the account, so the account is lent the current ID
        // for the call and then gets its own back. The choice is stored later, by save().
        const QString previous = m_account->checkPrintingTemplateID();
        m_account->setCheckPrintingTemplateID(identifier);
        populate();
        m_account->setCheckPrintingTemplateID(previous);
    } else {
        populateTemplateButton();
        setTemplate(store->templateWithID(identifier));
    }
    // Restored only if the count is still offered. A remembered 3 is dropped when the edited
    // template now has 3 checks down, since that offers at most 2.
    if (partialChecks >= 1 && partialChecks <= m_partialFirstPageNumberOfChecksButton->count()) {
        m_partialFirstPageButton->setChecked(true);
        m_partialFirstPageNumberOfChecksButton->setEnabled(true);
        m_partialFirstPageOrientationButton->setEnabled(true);
        // Selected before the sync, which reads the current position and carries it over into the
        // rebuilt list.
        m_partialFirstPageNumberOfChecksButton->setCurrentIndex(partialChecks - 1);
        partialFirstPageUISync();
        printViewSync();
    }
    // Without this, an unchanged printer name would make updatePrinter() return before reading the
    // offsets.
    m_lastPrinter.reset();
    updatePrinter();
}

void TLMCheckPrintingAccessoryViewController::populate()
{
    if (!m_account)
        return;
    TLMCheckTemplateStore *store = templateStore();
    populateTemplateButton();
    const QString identifier = m_account->checkPrintingTemplateID();
    // An account without a stored template passes null, which makes setTemplate() choose the
    // default.
    setTemplate(store && !identifier.isEmpty() ? store->templateWithID(identifier) : nullptr);
    updatePrinter();
    // A partly used sheet belongs to one print, so the option starts switched off. The two syncs
    // carry that to the boxes and to the print view.
    m_partialFirstPageButton->setChecked(false);
    partialFirstPageUISync();
    printViewSync();
}

void TLMCheckPrintingAccessoryViewController::save()
{
    if (!m_template || !m_account)
        return;
    // The account keeps the new ID in memory even when there is no document or the write below
    // fails.
    m_account->setCheckPrintingTemplateID(templateID());
    TLMAccountsDocumentServices *document = m_account->accountsController();
    if (!document)
        return;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // The scope gathers the write's errors under one heading. It is closed before they are
    // displayed.
    const QVErrorEntryRef scope = errors.beginErrorScope(QStringLiteral("storingCheckPrintingTemplate"));
    const bool stored = m_account->writeCheckPrintingTemplateIDToSQLite3(document->database());
    if (!stored)
        errors.addErrorNamed(QStringLiteral("checkPrintingTemplateNotStored"));
    errors.endErrorScope(scope);
    if (!stored)
        errors.displayErrorsForParentWindow(nullptr);
}

void TLMCheckPrintingAccessoryViewController::partialFirstPageUISync()
{
    const int checksDown = m_template ? int(m_template->number(QStringLiteral("Checks Down"))) : 0;
    // Read before clear(), which would reset it to -1.
    int selected = m_partialFirstPageNumberOfChecksButton->currentIndex();
    if (selected < 0 && checksDown != 0)
        selected = 0;
    m_partialFirstPageNumberOfChecksButton->clear();
    const TLMCheckPrintingView *view = printView();
    const int entries = view ? int(view->checkEntries().size()) : 0;
    // A sheet with every check present is not partial, so the choices stop one short of it, and
    // they do not exceed the checks to print. With 3 down and 5 entries they are 1 and 2; with one
    // entry, just 1. Without a template or view there are none.
    const int most = std::min(entries, checksDown - 1);
    for (int count = 1; count <= most; ++count)
        m_partialFirstPageNumberOfChecksButton->addItem(QString::number(count));
    // Keeps the earlier choice where it still exists, else takes the last one: position 2 becomes
    // 1 when two choices remain, and -1 when the list is empty.
    m_partialFirstPageNumberOfChecksButton->setCurrentIndex(
        std::min(selected, m_partialFirstPageNumberOfChecksButton->count() - 1));
    m_partialFirstPageButton->setEnabled(most > 0);
    // The box keeps its check mark while disabled, so being checked is not enough to mean that the
    // option applies.
    const bool partial = most > 0 && m_partialFirstPageButton->isChecked();
    m_partialFirstPageNumberOfChecksButton->setEnabled(partial);
    m_partialFirstPageOrientationButton->setEnabled(partial);
    // Position 0 stands for one check, hence the singular.
    m_partialFirstPageChecksLabel->setText(m_partialFirstPageNumberOfChecksButton->currentIndex() == 0
                                               ? TLMLocalized("Check")
                                               : TLMLocalized("Checks"));
}

void TLMCheckPrintingAccessoryViewController::printViewSync()
{
    // Passes on the full set of values whatever changed, so callers need not track which one did.
    // Without an operation just the preview flag and signal at the end remain.
    if (TLMCheckPrintingView *view = printView()) {
        // The view is given a bare pointer while m_template holds the reference. setTemplate() is
        // followed by this sync for that reason.
        view->setCheckTemplate(m_template.get());
        view->setHorizontalAdjustment(double(m_horizontalAdjustment));
        view->setVerticalAdjustment(double(m_verticalAdjustment));
        // Both tests are needed: a disabled box can still be checked.
        view->setPrintPartialFirstPage(m_partialFirstPageButton->isEnabled() &&
                                       m_partialFirstPageButton->isChecked());
        // Positions count from 0 and checks from 1. An empty list, at -1, gives 0.
        view->setNumberOfChecksOnPartialFirstPage(m_partialFirstPageNumberOfChecksButton->currentIndex() + 1);
        view->setPartialFirstPageOrientation(m_partialFirstPageOrientationButton->currentData().toInt());
    }
    if (m_printOperation && m_template) {
        // The paper size comes from the template and replaces whatever size the operation had.
        const QSizeF paper = m_template->size(QStringLiteral("Paper Size"));
        m_printOperation->setPrintInfoValue(QVPrintInfo::paperWidthKey, paper.width());
        m_printOperation->setPrintInfoValue(QVPrintInfo::paperHeightKey, paper.height());
        // The name would no longer describe the size.
        m_printOperation->setPrintInfoValue(QVPrintInfo::paperNameKey, QString());
        // Templates place checks on the whole sheet: margins would move and shrink them.
        for (const QString &margin : {QVPrintInfo::topMarginKey, QVPrintInfo::bottomMarginKey,
                                      QVPrintInfo::leftMarginKey, QVPrintInfo::rightMarginKey})
            m_printOperation->setPrintInfoValue(margin, 0.0);
    }
    m_previewNeedsDisplay = true;
    Q_EMIT previewNeedsDisplay();
}

void TLMCheckPrintingAccessoryViewController::setHorizontalAdjustment(double points)
{
    // Cut to whole points toward zero: 2.75 becomes 2 and -2.75 becomes -2. The whole value is
    // what gets printed and saved.
    m_horizontalAdjustment = int(points);
    printViewSync();
}

void TLMCheckPrintingAccessoryViewController::setVerticalAdjustment(double points)
{
    // Cut to whole points in the same way as the horizontal offset.
    m_verticalAdjustment = int(points);
    printViewSync();
}

QString TLMCheckPrintingAccessoryViewController::currentPrinterName() const
{
    return m_printOperation ? m_printOperation->printInfo().value(QVPrintInfo::printerNameKey).toString()
                            : QString();
}

void TLMCheckPrintingAccessoryViewController::updatePrinter()
{
    const bool hasPrinter =
        m_printOperation && m_printOperation->printInfo().contains(QVPrintInfo::printerNameKey);
    // Alignment needs both halves of the pair. The current offsets and m_lastPrinter are left as
    // they are.
    if (!m_template || !hasPrinter) {
        m_adjustAlignmentButton->setEnabled(false);
        return;
    }
    const QString printer = currentPrinterName();
    // Compares the printer alone, so a change of template goes unseen unless m_lastPrinter was
    // cleared. A cleared value also differs from an empty printer name.
    if (m_lastPrinter == printer)
        return;
    // Set before the question below is asked, so a call that arrives while the alert is open
    // returns at once and does not ask a second time.
    m_lastPrinter = printer;
    const QString key = Alignment::adjustmentKey(printer, templateID());
    const QVariant stored = QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey);
    if (!stored.isValid())
        QVUserDefaults::setObject(Alignment::adjustmentsDefaultsKey, QVariantMap());
    // With nothing stored this is an empty map, so the pair counts as new.
    QVariantMap adjustments = stored.toMap();
    if (adjustments.contains(key)) {
        const QVariantMap entry = adjustments.value(key).toMap();
        setHorizontalAdjustment(entry.value(QStringLiteral("horizontal"), 0).toDouble());
        setVerticalAdjustment(entry.value(QStringLiteral("vertical"), 0).toDouble());
        m_adjustAlignmentButton->setEnabled(true);
        return;
    }
    // Zero offsets are stored before the user is asked. That ends the repeated call below, and
    // after a No the same pair is not asked about again.
    adjustments.insert(key,
                       QVariantMap{{QStringLiteral("horizontal"), 0.0}, {QStringLiteral("vertical"), 0.0}});
    QVUserDefaults::setObject(Alignment::adjustmentsDefaultsKey, adjustments);
    setHorizontalAdjustment(0);
    setVerticalAdjustment(0);
    m_adjustAlignmentButton->setEnabled(true);
    // A Yes opens the alignment dialog from inside this call, and accepting it overwrites the
    // zeros just stored.
    askUserToPerformFirstAlignmentForPrinterAndTemplate();
    // Read the pair again: the entry now exists, whatever the answer stored in it.
    m_lastPrinter.reset();
    // Goes one level deep: the pair is now found and the method returns from the branch above.
    updatePrinter();
}

void TLMCheckPrintingAccessoryViewController::askUserToPerformFirstAlignmentForPrinterAndTemplate()
{
    // Both names go into one arg() call, which replaces the markers in a single pass, so a printer
    // name containing "%2" is left intact.
    const QString statement =
        TLMLocalized("You haven't adjusted alignment for the printer \"%1\" and the template \"%2\" yet.  "
                     "Would you like to do that now?")
            .arg(Alignment::printerTitle(currentPrinterName()),
                 m_template ? m_template->string(QStringLiteral("Name")) : QString());
    const QString message = TLMLocalized("Click the Yes button to adjust the alignment now.  Click the No "
                                         "button to use the default alignment for now.");
    const std::unique_ptr<QVAlert> alert(QVAlert::alertWithTitle(QString(), statement, message, QPixmap(),
                                                                 {TLMLocalized("Yes"), TLMLocalized("No")}));
    // With no alert to show, the question is dropped and the zero offsets stay.
    if (!alert)
        return;
    // Buttons count from 0 in the order of their titles: 0 is Yes and 1 is No. Escape therefore
    // declines.
    if (QVAlertButton *no = alert->buttonAtIndex(1))
        no->setShortcut(QKeySequence(Qt::Key_Escape));
    const qint64 answer = alertRunner() ? alertRunner()(*alert) : alert->runModal();
    if (answer == 0)
        adjustAlignmentButton();
}

void TLMCheckPrintingAccessoryViewController::adjustAlignmentButton()
{
    const bool hasPrinter =
        m_printOperation && m_printOperation->printInfo().contains(QVPrintInfo::printerNameKey);
    // Checked here too, because the call can come from the alert as well as from the button.
    if (!hasPrinter || !m_template)
        return;
    Alignment &alignment = Alignment::sharedCheckPrintingAdjustAlignmentController();
    alignment.setCheckTemplate(m_template.get());
    alignment.setPrinter(m_printOperation->printInfo());
    // The dialog starts from the offsets now in use, so the user refines them rather than
    // beginning at zero.
    alignment.setInitialHorizontalAdjustment(float(m_horizontalAdjustment));
    alignment.setInitialVerticalAdjustment(float(m_verticalAdjustment));
    // A dialog that is not accepted leaves both the current offsets and the stored ones unchanged.
    if (!alignment.run())
        return;
    // The setters run before saving, so the stored numbers are the whole points the print view
    // uses and not the dialog's own values.
    setHorizontalAdjustment(alignment.horizontalAdjustment());
    setVerticalAdjustment(alignment.verticalAdjustment());
    const QString key = Alignment::adjustmentKey(currentPrinterName(), templateID());
    const QVariant stored = QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey);
    if (!stored.isValid())
        QVUserDefaults::setObject(Alignment::adjustmentsDefaultsKey, QVariantMap());
    // The whole map is read, changed under one key and written back, which keeps the entries of
    // other printers and templates.
    QVariantMap adjustments = stored.toMap();
    // Starting from the existing entry keeps whatever else it holds; a missing one starts empty.
    QVariantMap entry = adjustments.value(key).toMap();
    entry.insert(QStringLiteral("horizontal"), double(m_horizontalAdjustment));
    entry.insert(QStringLiteral("vertical"), double(m_verticalAdjustment));
    adjustments.insert(key, entry);
    QVUserDefaults::setObject(Alignment::adjustmentsDefaultsKey, adjustments);
}
