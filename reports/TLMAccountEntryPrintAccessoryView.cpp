/*
 * Runs the entry options of a print panel, keeping the form's controls, the print view, the stored
 * settings and the print operation in step. A click or a typed size reaches a setter, which
 * records the value through storeSetting(), updates the control and the print view, and asks for a
 * new preview. The getters read the print view, not the controls, so the print view holds the
 * values in force. view() builds the form on first use and fills it from the preferences;
 * storePreferences() writes the values in force back.
 */
#include "reports/TLMAccountEntryPrintAccessoryView.h"

#include "model/preferences/TLMPreferences.h"
#include "reports/TLMAccountEntryPrintView.h"
#include "ui_EntryPrint.h"
#include "widgets/printing/ZARNPrintOperation.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

TLMPreferences &preferences()
{
    return *TLMPreferences::sharedPreferences();
}

} // namespace

// The prefix holds no dot, so the replacement changes nothing; each suffix brings its own leading
// underscore as the joint.
QString TLMAccountEntryPrintAccessoryView::printSettingsKey(const char *suffix)
{
    return QStringLiteral("tallomir").replace(u'.', u'_') + QLatin1String(suffix);
}

TLMAccountEntryPrintAccessoryView::TLMAccountEntryPrintAccessoryView(QObject *parent)
    : ZARNPrintPanelAccessory(parent)
{
}

TLMAccountEntryPrintAccessoryView::~TLMAccountEntryPrintAccessoryView()
{
    // If the view was already deleted, with a parent widget say, the guarded pointer is null and
    // the delete does nothing.
    delete m_view.data();
}

QWidget *TLMAccountEntryPrintAccessoryView::view()
{
    if (!m_view) {
        m_view = new QWidget;
        ui = std::make_unique<Ui::EntryPrint>();
        ui->setupUi(m_view);
        for (QLabel *label : m_view->findChildren<QLabel *>())
            label->setAccessibleName(label->text());
        auto *matrix = new QButtonGroup(m_view);
        matrix->setObjectName(QStringLiteral("entryPrint_Layout_Matrix"));
        // The button ids are the layout mode values: idClicked hands them to layoutMatrixClicked()
        // as its tag.
        matrix->addButton(ui->entryPrint_LayoutRegister_Button, 0);
        matrix->addButton(ui->entryPrint_LayoutFitWidth_Button, 1);
        connect(matrix, &QButtonGroup::idClicked, this,
                &TLMAccountEntryPrintAccessoryView::layoutMatrixClicked);
        connect(ui->entryPrint_FontSize_Box, &QComboBox::activated, this,
                &TLMAccountEntryPrintAccessoryView::layoutFontSizeBoxChanged);
        connect(ui->entryPrint_FontSize_Box->lineEdit(), &QLineEdit::editingFinished, this,
                &TLMAccountEntryPrintAccessoryView::layoutFontSizeBoxChanged);
        // clicked is sent for the user's clicks, not for setChecked(), so a setter that ticks its
        // own box does not call itself again.
        connect(ui->entryPrint_UseShortestDateFormat_Button, &QCheckBox::clicked, this,
                [this](bool on) { setUseShortestDateFormat(on); });
        connect(ui->entryPrint_PrintSplitLineItems_Button, &QCheckBox::clicked, this,
                [this](bool on) { setPrintSplitLineItems(on); });
        connect(ui->entryPrint_HorizontalGridLines_Button, &QCheckBox::clicked, this,
                [this](bool on) { setPrintHorizontalGridLines(on); });
        connect(ui->entryPrint_VerticalGridLines_Button, &QCheckBox::clicked, this,
                [this](bool on) { setPrintVerticalGridLines(on); });
        // Comes last, as it needs the finished controls; its setters also push the preferences
        // into the print view.
        awakeFromNib();
    }
    return m_view;
}

void TLMAccountEntryPrintAccessoryView::awakeFromNib()
{
    const TLMPreferences &prefs = preferences();
    setLayoutMode(prefs.entryPrintLayoutMode());
    setFontSize(prefs.entryPrintFontSize());
    QComboBox *box = ui->entryPrint_FontSize_Box;
    // Filling the list alters the edit text, so the size that setFontSize() put there is saved and
    // put back. A size of 20, outside the offered 6 to 16, thus still shows, with no item
    // selected.
    const QString shown = box->currentText();
    box->clear();
    for (int size = 6; size <= 16; ++size)
        box->addItem(QString::number(size));
    box->setCurrentIndex(-1);
    box->setEditText(shown);
    setUseShortestDateFormat(prefs.entryPrintUseShortestDateFormat());
    setPrintSplitLineItems(prefs.entryPrintPrintSplitLineItems());
    setPrintHorizontalGridLines(prefs.entryPrintPrintHorizontalGridLines());
    setPrintVerticalGridLines(prefs.entryPrintPrintVerticalGridLines());
}

void TLMAccountEntryPrintAccessoryView::storeSetting(const char *suffix, const QVariant &value)
{
    m_settings.insert(printSettingsKey(suffix), value);
    if (m_operation)
        m_operation->setPrintInfoValue(printSettingsKey(suffix), value);
}

int TLMAccountEntryPrintAccessoryView::layoutMode() const
{
    return m_printView ? m_printView->layoutMode() : 0;
}

int TLMAccountEntryPrintAccessoryView::fontSize() const
{
    return m_printView ? m_printView->entryFontSize() : 0;
}

bool TLMAccountEntryPrintAccessoryView::useShortestDateFormat() const
{
    return m_printView && m_printView->useShortestDateFormat();
}

bool TLMAccountEntryPrintAccessoryView::printSplitLineItems() const
{
    return m_printView && m_printView->printSplitLineItems();
}

bool TLMAccountEntryPrintAccessoryView::printHorizontalGridLines() const
{
    return m_printView && m_printView->printHorizontalGridLines();
}

bool TLMAccountEntryPrintAccessoryView::printVerticalGridLines() const
{
    return m_printView && m_printView->printVerticalGridLines();
}

void TLMAccountEntryPrintAccessoryView::setLayoutMode(int mode)
{
    storeSetting("_entryLayoutMode", mode);
    // A mode other than 0 or 1 leaves both buttons as they are, but is still stored and passed on.
    if (ui) {
        if (mode == 0)
            ui->entryPrint_LayoutRegister_Button->setChecked(true);
        else if (mode == 1)
            ui->entryPrint_LayoutFitWidth_Button->setChecked(true);
    }
    if (m_printView)
        m_printView->setLayoutMode(mode);
    setUpdatePreview(true);
    // Reads the buttons checked above, so it must follow them.
    syncInterface();
}

void TLMAccountEntryPrintAccessoryView::setFontSize(int size)
{
    storeSetting("_entryFontSize", size);
    if (ui && m_view)
        ui->entryPrint_FontSize_Box->setEditText(QString::number(size));
    if (m_printView)
        m_printView->setEntryFontSize(size);
    setUpdatePreview(true);
}

void TLMAccountEntryPrintAccessoryView::setUseShortestDateFormat(bool use)
{
    storeSetting("_entryUseShortestDateFormat", use);
    if (ui && m_view)
        ui->entryPrint_UseShortestDateFormat_Button->setChecked(use);
    if (m_printView)
        m_printView->setUseShortestDateFormat(use);
    setUpdatePreview(true);
}

void TLMAccountEntryPrintAccessoryView::setPrintSplitLineItems(bool print)
{
    storeSetting("_printSplitLineItems", print);
    if (ui && m_view)
        ui->entryPrint_PrintSplitLineItems_Button->setChecked(print);
    if (m_printView)
        m_printView->setPrintSplitLineItems(print);
    setUpdatePreview(true);
}

void TLMAccountEntryPrintAccessoryView::setPrintHorizontalGridLines(bool print)
{
    storeSetting("_printHorizontalGridLines", print);
    if (ui && m_view)
        ui->entryPrint_HorizontalGridLines_Button->setChecked(print);
    if (m_printView)
        m_printView->setPrintHorizontalGridLines(print);
    setUpdatePreview(true);
}

void TLMAccountEntryPrintAccessoryView::setPrintVerticalGridLines(bool print)
{
    storeSetting("_printVerticalGridLines", print);
    if (ui && m_view)
        ui->entryPrint_VerticalGridLines_Button->setChecked(print);
    if (m_printView)
        m_printView->setPrintVerticalGridLines(print);
    setUpdatePreview(true);
}

void TLMAccountEntryPrintAccessoryView::setUpdatePreview(bool update)
{
    // The signal goes out whatever `update` holds; the value is only stored.
    storeSetting("_entryUpdatePreview", update);
    Q_EMIT previewNeedsDisplay();
}

void TLMAccountEntryPrintAccessoryView::syncInterface()
{
    // ui can outlive the widgets it points to, as the view may be deleted by its parent; both are
    // checked before a control is touched.
    if (!ui || !m_view)
        return;
    // The font size can be chosen only in the fit-width layout.
    if (ui->entryPrint_LayoutRegister_Button->isChecked())
        ui->entryPrint_FontSize_Box->setEnabled(false);
    else if (ui->entryPrint_LayoutFitWidth_Button->isChecked())
        ui->entryPrint_FontSize_Box->setEnabled(true);
}

bool TLMAccountEntryPrintAccessoryView::commitEditing()
{
    // A view that is its own window is not inside a panel, so there is no edit to commit.
    if (!ui || !m_view || m_view->window() == m_view)
        return true;
    QLineEdit *edit = ui->entryPrint_FontSize_Box->lineEdit();
    if (edit && edit->hasFocus()) {
        layoutFontSizeBoxChanged();
        edit->clearFocus();
    }
    return true;
}

void TLMAccountEntryPrintAccessoryView::layoutMatrixClicked(int tag)
{
    // A size still being typed is committed before the layout changes, since syncInterface() may
    // then disable the box.
    QLineEdit *edit = ui->entryPrint_FontSize_Box->lineEdit();
    if (edit && edit->hasFocus() && !commitEditing()) {
        // The typed size cannot be taken: the box shows the size in force again shortly.
        QTimer::singleShot(1, this, [this] {
            if (m_printView)
                setFontSize(m_printView->entryFontSize());
        });
    }
    setLayoutMode(tag);
}

void TLMAccountEntryPrintAccessoryView::layoutFontSizeBoxChanged()
{
    bool ok = false;
    const int size = ui->entryPrint_FontSize_Box->currentText().trimmed().toInt(&ok);
    // Text such as "abc" or "0" is refused and the box goes back to the size in force; "20"
    // passes, though the list stops at 16.
    if (!ok || size < 1) {
        ui->entryPrint_FontSize_Box->setEditText(QString::number(fontSize()));
        return;
    }
    // One choice may be reported by both activated and editingFinished; with a print view set, the
    // second report finds nothing to change and asks for no new preview.
    if (size != fontSize())
        setFontSize(size);
}

void TLMAccountEntryPrintAccessoryView::storePreferences() const
{
    TLMPreferences &prefs = preferences();
    // The getters answer from the print view, so one must be set by now: without it, 0 and false
    // would replace the user's preferences.
    prefs.setEntryPrintLayoutMode(layoutMode());
    prefs.setEntryPrintFontSize(fontSize());
    prefs.setEntryPrintUseShortestDateFormat(useShortestDateFormat());
    prefs.setEntryPrintPrintSplitLineItems(printSplitLineItems());
    prefs.setEntryPrintPrintHorizontalGridLines(printHorizontalGridLines());
    prefs.setEntryPrintPrintVerticalGridLines(printVerticalGridLines());
}
