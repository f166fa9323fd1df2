/*
 * Takes a text import from the chosen file to the preview with one reused set of widgets.
 * ImportOptions_InitWithFile makes the reader, builds a pop-up for each column and fills the
 * window from the account; Run then goes through the options window and the preview. While the
 * window is up, a changed skip count reaches the reader at once, and the other choices wait for
 * ImportOptions_OK, which gives them to account and reader together. The table model borrows the
 * reader, so it is detached before the reader is replaced or dropped. The account has to be set
 * before the file is opened, and the document before OK.
 */
#include "importpreview/TLMTextImportController.h"

#include "foundation/text/TLMListText.h"
#include "importpreview/TLMImportOptionsRun.h"
#include "importpreview/TLMTextImportTableViewScrollView.h"
#include "interchange/TLMImportSteps.h"
#include "interchange/text/TLMTextImport.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_TextImport.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The date format codes in menu order, each shown as its pattern.
const struct
{
    // The code is the pop-up's item data and the value kept in the account. It is not the menu
    // position: "M/d/yyyy" is the seventh item but has code 10, so items are looked up by data and
    // not by index.
    int code;
    const char *pattern;
} dateFormats[] = {{0, "M/d/yy"},    {1, "M/yy/d"},    {2, "d/M/yy"},    {3, "d/yy/M"},
                   {4, "yy/d/M"},    {5, "yy/M/d"},    {10, "M/d/yyyy"}, {11, "M/yyyy/d"},
                   {12, "d/M/yyyy"}, {13, "d/yyyy/M"}, {14, "yyyy/d/M"}, {15, "yyyy/M/d"}};

// The field-kind menu; a null title is a separator.
const struct
{
    const char *title;
    // The code is what the account's layout list stores for a column. Renaming or reordering
    // titles leaves saved layouts valid, while changing a code would give them another meaning.
    int code;
} fieldKindMenu[] = {{"Amount", 0},
                     {"Category", 100},
                     {"Check #", 10},
                     {"Date", 20},
                     {"Description", 30},
                     {"Notes", 110},
                     {"Resolved", 40},
                     {"Tax-Deductible", 50},
                     {"To/From", 60},
                     {"Type", 70},
                     {"Void", 130},
                     {nullptr, -1},
                     {"Negative Amount", 80},
                     {"Positive Amount", 90},
                     {"Flipped Amount", 120},
                     {nullptr, -1},
                     {"Split Entry Parent ID", -20},
                     {nullptr, -1},
                     {"Skip Field", -10}};

// Used for the fixed height of the row and for each pop-up in it, so the two have to stay equal
// for the pop-ups to fill the row.
constexpr int buttonHeight = 22;
constexpr int lineNumberColumnWidth = 44;
constexpr int fieldColumnWidth = 110;

// The choices an OK stores in the account, kept to put back when the account's row cannot be
// written.
struct TextChoices
{
    // One code per column of the file, in column order; empty when the account has no layout
    // stored.
    QList<int> layout;
    int32_t skipFirstRows, dateFormat;
    QString decimalSeparator, thousandsSeparator;
    bool zeroAmountsAsDeposits, ruleEnabled;
    QString ruleFieldName;
    int32_t ruleFieldIndex;
    QString ruleValue;
    bool findDuplicates;
    int32_t findDuplicatesStyle, findDuplicatesCompareTo;

    static TextChoices of(const TLMAccount &account)
    {
        // The values fill the members by position, so this list has to follow the order of
        // declaration. Two neighbours of the same type, such as the skip count and the date
        // format, could be swapped without the compiler noticing.
        return {account.textImportDataLayout(),
                account.textImportSkipFirstRows(),
                account.textImportDateFormat(),
                account.textImportDecimalSeparator(),
                account.textImportThousandsSeparator(),
                account.textImportZeroAmountsAsDeposits(),
                account.textImportEntryKindRuleEnabled(),
                account.textImportEntryKindRuleFieldName(),
                account.textImportEntryKindRuleFieldIndex(),
                account.textImportEntryKindRuleValue(),
                account.textImportFindDuplicates(),
                account.textImportFindDuplicatesStyle(),
                account.textImportFindDuplicatesCompareTo()};
    }
    // Sets every member back, also those an OK with the rule switched off leaves untouched, so the
    // caller need not know which ones changed. It changes the account object alone and writes
    // nothing to the database.
    void applyTo(TLMAccount &account) const
    {
        account.setTextImportDataLayout(layout);
        account.setTextImportSkipFirstRows(skipFirstRows);
        account.setTextImportDateFormat(dateFormat);
        account.setTextImportDecimalSeparator(decimalSeparator);
        account.setTextImportThousandsSeparator(thousandsSeparator);
        account.setTextImportZeroAmountsAsDeposits(zeroAmountsAsDeposits);
        account.setTextImportEntryKindRuleEnabled(ruleEnabled);
        account.setTextImportEntryKindRuleFieldName(ruleFieldName);
        account.setTextImportEntryKindRuleFieldIndex(ruleFieldIndex);
        account.setTextImportEntryKindRuleValue(ruleValue);
        account.setTextImportFindDuplicates(findDuplicates);
        account.setTextImportFindDuplicatesStyle(findDuplicatesStyle);
        account.setTextImportFindDuplicatesCompareTo(findDuplicatesCompareTo);
    }
};

} // namespace

// The file's lines from the skip count on: the line's number over all lines first, then its fields.
class TLMTextImportController::LinesModel : public QAbstractTableModel
{
public:
    // Borrows the reader without owning it; null with 0 columns empties the table. The full reset
    // makes the view ask again for the column count, which differs from file to file.
    void setReader(TLMTextImport *reader, int columns)
    {
        beginResetModel();
        m_reader = reader;
        m_columns = columns;
        endResetModel();
    }
    // Needed after the reader's skip count changes: the model keeps no copy of it, so without a
    // reset the view would go on showing the old rows.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || !m_reader)
            return 0;
        // Ten lines with a skip count of 3 give 7 rows. A negative count is taken as 0, and a
        // count past the end gives 0 rows instead of a negative number.
        const qsizetype skip = std::max(0, m_reader->skipFirstRows());
        return int(std::max<qsizetype>(0, m_reader->lines().size() - skip));
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // One column more than the file has, for the line numbers; none at all when the file has
        // no fields.
        return parent.isValid() || !m_reader || m_columns == 0 ? 0 : m_columns + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_reader || !index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        // Turns a row of the table into a line of the file. With 3 lines skipped, row 0 is line
        // index 3 and is shown as number 4.
        const qsizetype line = index.row() + std::max(0, m_reader->skipFirstRows());
        if (index.column() == 0)
            return QString::number(line + 1);
        const QStringList &fields = m_reader->lines().at(line);
        // Lines may have fewer fields than the widest one; value() then gives an empty string
        // where at() would be out of range. Table column 1 is field 0.
        return fields.value(index.column() - 1);
    }

private:
    // Owned by the controller's text member. It has to be cleared here before that reader is
    // destroyed, as data() reads through it at each repaint.
    TLMTextImport *m_reader = nullptr;
    int m_columns = 0;
};

// Builds the window and the accessory once, without a file or an account. What depends on them is
// filled in later by ImportOptions_InitWithFile.
TLMTextImportController::TLMTextImportController()
    : form(std::make_unique<Ui::TextImport>()), model(std::make_unique<LinesModel>())
{
    // One layout holds the options window and the open panel's accessory; each is taken out of it.
    auto *holder = new QWidget;
    form->setupUi(holder);
    window = new ZARNWindow(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("importOptions_Window"));
    window->setWindowTitle(tr("Text Import Options"));
    window->setAccessibleName(tr("Text Import Options"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to this layout moves it from the holder to the window, so it outlives the
    // holder deleted below.
    layout->addWidget(form->importOptions_Content);
    window->setCancelButton(form->importOptions_Cancel_Button);
    // Lets eventFilter see the window's close event and turn it into Cancel.
    window->installEventFilter(this);
    accessory = form->accessoryView;
    // Without a parent the accessory is not deleted with the holder; from here on the destructor
    // has to delete it. Both moves must come before the holder goes.
    accessory->setParent(nullptr);
    delete holder;

    // The strip: the pop-ups' row over the table, in the sideways scroll view.
    scrollView = new TLMTextImportTableViewScrollView(form->importOptions_DataLayout_View);
    strip = new QWidget;
    strip->setObjectName(QStringLiteral("dataLayout_Strip"));
    strip->setAccessibleName(tr("Field kinds and rows"));
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    buttonRow = new QWidget(strip);
    buttonRow->setObjectName(QStringLiteral("dataLayout_ButtonRow"));
    buttonRow->setAccessibleName(tr("Field kinds"));
    buttonRow->setFixedHeight(buttonHeight);
    stripLayout->addWidget(buttonRow);
    table = new ZARNTableView(strip);
    table->setObjectName(QStringLiteral("dataLayout_Table"));
    table->setAccessibleName(tr("Rows of the file"));
    table->setModel(model.get());
    // The table is made as wide as its columns and is moved sideways by the scroll view around it,
    // together with the pop-ups; a bar of its own would shift the columns away from them.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there whatever the number of rows lets placeLayoutButtons count its width in
    // each time.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps the table out of the key loop, which goes from the pop-ups straight to the skip
    // controls.
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(true);
    const QColor grid = ZARNNSColorAdditions::colorWithRGBAColor(
        TLMPreferences::sharedPreferences()->nonEntryListsGridColor());
    // HexArgb keeps the alpha of the preferred color, which the plain color name would lose.
    table->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: %1; }").arg(grid.name(QColor::HexArgb)));
    stripLayout->addWidget(table, 1);
    scrollView->setWidget(strip);
    scrollView->passSidewaysScrollingOf(table);
    form->importOptions_DataLayout_View->layout()->addWidget(scrollView);
    // The pop-ups are placed by hand and not by a layout, so each change of a column's width has
    // to move them along.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &TLMTextImportController::placeLayoutButtons);

    for (const auto &format : dateFormats)
        form->importOptions_DateFormat_Button->addItem(QString::fromLatin1(format.pattern), format.code);
    for (QComboBox *box :
         {form->importOptions_DecimalSeparator_ComboBox, form->importOptions_ThousandsSeparator_ComboBox})
        box->addItems({QStringLiteral("."), QStringLiteral(","), QStringLiteral("'"), QStringLiteral(" ")});
    populateEncodingMenu();
    // Gives the radio buttons a definite starting state; populateEncodingMenu has already done the
    // same for the encoding.
    setDataFormat(TLMTextImport::CommaSeparated);

    connect(form->importOptions_OK_Button, &QPushButton::clicked, this,
            &TLMTextImportController::ImportOptions_OK);
    connect(form->importOptions_Cancel_Button, &QPushButton::clicked, this,
            &TLMTextImportController::ImportOptions_Cancel);
    // Connected to toggled and not clicked, so the dependent controls also follow when
    // ImportOptions_Populate changes the check box.
    connect(form->importOptions_FindDuplicates_Button, &QCheckBox::toggled, this,
            &TLMTextImportController::ImportOptions_SyncInterface);
    connect(form->importOptions_EntryKindRule_Button, &QCheckBox::toggled, this,
            &TLMTextImportController::ImportOptions_SyncInterface);
    // activated comes from the user's choice and not from setCurrentIndex, so code that selects a
    // field has to fill the values itself, as ImportOptions_EntryKindRule_Populate does.
    connect(form->importOptions_EntryKindRule_Field_Button, &QComboBox::activated, this,
            [this](int index) { ImportOptions_EntryKindRule_ValueButton_Populate(index); });
    // Switching the box off keeps the number in the field, but skipCount then gives 0, so the
    // skipped rows come back into the table.
    connect(form->importOptions_SkipFirstRows_Button, &QCheckBox::toggled, this, [this](bool on) {
        form->importOptions_SkipFirstRows_Field->setEnabled(on);
        if (on)
            form->importOptions_SkipFirstRows_Field->setFocus();
        skipFirstRowsChanged();
    });
    // Each typed digit counts at once, so that the rows shown follow the field.
    connect(form->importOptions_SkipFirstRows_Field, &QSpinBox::valueChanged, this,
            &TLMTextImportController::skipFirstRowsChanged);
}

TLMTextImportController::~TLMTextImportController()
{
    // The model belongs to a member destroyed after this body, while the table goes with the
    // window below; the view lets go of the model first.
    table->setModel(nullptr);
    // The accessory and the window were both left without a parent, so no other object of this
    // class deletes them. The form holds just pointers to their widgets and frees none of them.
    delete accessory;
    delete window;
}

TLMTextImportController &TLMTextImportController::sharedTextImportController()
{
    // Held by a pointer that is not deleted, so the destructor does not run at exit, when the
    // application object its widgets need may already be gone.
    static TLMTextImportController *shared = new TLMTextImportController; // lives as long as the program
    return *shared;
}

const QList<int> &TLMTextImportController::fieldKindCodes()
{
    static const QList<int> codes = [] {
        QList<int> list;
        for (const auto &item : fieldKindMenu) {
            // The missing title marks a separator here, not the code, so a real item with a
            // negative code, such as "Skip Field", stays in the list.
            if (item.title)
                list.append(item.code);
        }
        return list;
    }();
    return codes;
}

// The column must not be negative, since the remainder would then be an index below 0. Column 0
// gets 0 (Amount) and column 3 gets 20 (Date); there are 14 kinds in the cycle, so column 14 gets
// 0 again.
int TLMTextImportController::defaultFieldKind(int column)
{
    // The kinds a column takes by default: those of non-negative codes, in menu order.
    static const QList<int> cycle = [] {
        QList<int> list;
        for (int code : fieldKindCodes()) {
            if (code >= 0)
                list.append(code);
        }
        return list;
    }();
    return cycle.at(column % cycle.size());
}

void TLMTextImportController::populateEncodingMenu()
{
    QComboBox *box = form->encoding_Button;
    box->clear();
    for (const QVStringEncodingItem &item :
         QVStringEncoding::populateEncodingMenu(TLMAccount::defaultCStringEncoding)) {
        // An empty name stands for a separator. An encoding listed a second time is left out, so
        // looking one up by its number has a single answer.
        if (item.name.isEmpty())
            box->insertSeparator(box->count());
        else if (box->findData(QVariant::fromValue<quint64>(item.encoding)) < 0)
            box->addItem(item.name, QVariant::fromValue<quint64>(item.encoding));
    }
    // clear() dropped the selection, so the default is chosen again; if the list lacks it, the box
    // keeps the item it has.
    setEncoding(TLMAccount::defaultCStringEncoding);
}

QVStringEncodingNumber TLMTextImportController::encoding() const
{
    // With no item selected the data is invalid and the result is 0.
    return form->encoding_Button->currentData().value<quint64>();
}

// The number has to be wrapped as quint64, the type it was added with. An encoding the menu lacks
// leaves the present choice as it is.
void TLMTextImportController::setEncoding(QVStringEncodingNumber encoding)
{
    const int index = form->encoding_Button->findData(QVariant::fromValue<quint64>(encoding));
    if (index >= 0)
        form->encoding_Button->setCurrentIndex(index);
}

int32_t TLMTextImportController::dataFormat() const
{
    // Only the tab button is asked, so a state with neither button checked counts as
    // comma-separated.
    return form->dataFormat_Tab_Radio->isChecked() ? TLMTextImport::TabSeparated
                                                   : TLMTextImport::CommaSeparated;
}

void TLMTextImportController::setDataFormat(int32_t format)
{
    if (format == TLMTextImport::CommaSeparated)
        form->dataFormat_Comma_Radio->setChecked(true);
    else if (format == TLMTextImport::TabSeparated)
        form->dataFormat_Tab_Radio->setChecked(true);
}

// The new reader is built aside and takes the place of the old one after it has accepted the file,
// so a refused file leaves the earlier reader and the window's contents as they were.
bool TLMTextImportController::ImportOptions_InitWithFile(const QString &path, int32_t dataFormat,
                                                         QVStringEncodingNumber encoding)
{
    // Clears the refusal of an earlier file, so an empty path gives false with a blank refusal and
    // not with an old one.
    fileRefusal = {};
    if (path.isEmpty())
        return false;
    auto reader = std::make_unique<TLMTextImport>();
    if (!reader->initWithContentsOfFile(path, encoding, dataFormat)) {
        fileRefusal = reader->refusal();
        return false;
    }
    // The next line destroys the old reader, so the model must drop its pointer first.
    model->setReader(nullptr, 0);
    text = std::move(reader);
    // Set before the table is filled, so that its first rows already leave out the skipped ones.
    // Only the lower bound is checked here; ImportOptions_Populate limits the count to the number
    // of lines.
    text->setSkipFirstRows(importAccount ? std::max(0, importAccount->textImportSkipFirstRows()) : 0);
    text->setSourceName(QFileInfo(path).fileName());
    // Has to come before ImportOptions_Populate, which selects the saved kinds in the pop-ups made
    // here.
    ImportOptions_DataLayout_Init();
    ImportOptions_Populate();
    return true;
}

void TLMTextImportController::ImportOptions_DataLayout_Init()
{
    // The pop-ups of the last file go first. With the list empty, the width changes below reach
    // placeLayoutButtons and return at once instead of placing deleted widgets.
    qDeleteAll(layoutButtons);
    layoutButtons.clear();
    // The widest line decides: lines of 3, 5 and 4 fields give 5 columns, and the shorter ones
    // show empty cells at the end.
    columnCount = 0;
    for (const QStringList &line : text->lines())
        columnCount = std::max(columnCount, line.size());
    const bool hasData = columnCount > 0;
    scrollView->setVisible(hasData);
    form->dataLayout_NoData_Field->setVisible(!hasData);
    model->setReader(text.get(), int(columnCount));
    // The list of pop-ups stays empty in this case, which ImportOptions_OK takes as a sign to keep
    // the account's saved layout.
    if (!hasData)
        return;
    // Table column 0 holds the line numbers, so file column k is table column k + 1 in this method
    // and in placeLayoutButtons.
    table->setColumnWidth(0, lineNumberColumnWidth);
    for (int column = 1; column <= columnCount; ++column)
        table->setColumnWidth(column, fieldColumnWidth);

    QFont small = buttonRow->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    for (int column = 0; column < columnCount; ++column) {
        auto *button = new QComboBox(buttonRow);
        button->setObjectName(QStringLiteral("dataLayout_Button_%1").arg(column));
        button->setAccessibleName(tr("Kind of column %1").arg(column + 1));
        button->setFont(small);
        for (const auto &item : fieldKindMenu) {
            if (item.title)
                button->addItem(tr(item.title), item.code);
            else
                button->insertSeparator(button->count());
        }
        // A starting choice; ImportOptions_Populate replaces it where the account has a usable
        // code for the column.
        selectTag(button, defaultFieldKind(column));
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        layoutButtons.append(button);
    }
    // The pop-ups come in the key loop in column order, then the skip rows and the date format.
    for (qsizetype k = 1; k < layoutButtons.size(); ++k)
        QWidget::setTabOrder(layoutButtons[k - 1], layoutButtons[k]);
    // last() needs a non-empty list, which the return above for a file without columns ensures.
    QWidget::setTabOrder(layoutButtons.last(), form->importOptions_SkipFirstRows_Button);
    QWidget::setTabOrder(form->importOptions_SkipFirstRows_Button, form->importOptions_SkipFirstRows_Field);
    QWidget::setTabOrder(form->importOptions_SkipFirstRows_Field, form->importOptions_DateFormat_Button);
    // Called directly, because the resize signals above came while the list was empty, and none
    // come at all when the widths are the same as for the last file.
    placeLayoutButtons();
    if (model->rowCount() > 0)
        table->scrollToTop();
    scrollView->horizontalScrollBar()->setValue(0);
}

// Sizes the table and the strip to the sum of the columns, then puts each pop-up over its column.
// It reads the present widths, so it can run again after any resize.
void TLMTextImportController::placeLayoutButtons()
{
    if (layoutButtons.isEmpty())
        return;
    const int frame = table->frameWidth();
    // Room for the frame on both sides and the vertical bar. Three file columns at the starting
    // widths add 44 + 3 * 110 = 374 to it.
    int tableWidth = 2 * frame + table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column <= columnCount; ++column)
        tableWidth += table->columnWidth(column);
    table->setMinimumWidth(tableWidth);
    strip->setMinimumWidth(tableWidth + 12);
    for (qsizetype k = 0; k < layoutButtons.size(); ++k) {
        // Adds up the line-number column and the file columns before k. At the starting widths
        // pop-up 0 is based at frame + 44 and pop-up 1 at frame + 154.
        int x = frame;
        for (int column = 0; column <= k; ++column)
            x += table->columnWidth(column);
        // Each pop-up reaches 3 pixels past its column on both sides: a column of 110 gets a width
        // of 116, and neighbours overlap by 6.
        layoutButtons[k]->setGeometry(x - 3, 0, table->columnWidth(int(k) + 1) + 6, buttonHeight);
    }
}

// Without a current item this gives 0, which is also a real code: Amount in the kind menu and
// "M/d/yy" among the dates.
int TLMTextImportController::selectedTag(const QComboBox *box)
{
    return box->currentData().toInt();
}

// A code the box lacks selects the first item, so a stored value that is unknown still leaves a
// valid choice.
void TLMTextImportController::selectTag(QComboBox *box, int tag)
{
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// Copies the account's choices into the widgets and needs the pop-ups to be built already. Without
// an account or a reader it changes nothing, and the default kinds stay.
void TLMTextImportController::ImportOptions_Populate()
{
    if (!importAccount || !text)
        return;
    const TLMAccount &account = *importAccount;
    const QList<int> layout = account.textImportDataLayout();
    // Stops at the shorter of the two lists. With 3 saved codes and a file of 5 columns, the last
    // two keep their defaults, Date and Description.
    for (qsizetype k = 0; k < layoutButtons.size() && k < layout.size(); ++k) {
        const int index = layoutButtons[k]->findData(layout[k]);
        // -1 is the separators' code in the menu table and no field kind, so it is passed over
        // like a code the menu doesn't have.
        if (index >= 0 && layout[k] != -1)
            layoutButtons[k]->setCurrentIndex(index);
    }
    const int lineCount = int(text->lines().size());
    QSpinBox *skip = form->importOptions_SkipFirstRows_Field;
    {
        // Unblocked, setRange and setValue could each call skipFirstRowsChanged while field and
        // check box disagree, and the check box would also take the focus.
        const QSignalBlocker blockField(skip);
        const QSignalBlocker blockButton(form->importOptions_SkipFirstRows_Button);
        skip->setRange(0, lineCount);
        // A saved count of 8 for a file of 5 lines becomes 5, which leaves no rows to show.
        const int rows = std::clamp(account.textImportSkipFirstRows(), 0, lineCount);
        skip->setValue(rows);
        form->importOptions_SkipFirstRows_Button->setChecked(rows >= 1);
        // Done by hand, since the blocked toggled signal is what otherwise enables the field.
        skip->setEnabled(rows >= 1);
        text->setSkipFirstRows(rows);
    }
    // The reader's count was changed with the signals blocked, so the table has to be told here.
    model->reload();
    form->importOptions_TallomirLabel_Field->setText(QStringLiteral("%1:").arg(QStringLiteral("Tallomir")));
    selectTag(form->importOptions_DateFormat_Button, account.textImportDateFormat());
    form->importOptions_DecimalSeparator_ComboBox->setCurrentText(account.textImportDecimalSeparator());
    form->importOptions_ThousandsSeparator_ComboBox->setCurrentText(account.textImportThousandsSeparator());
    form->importOptions_ZeroAmounts_Deposits_Radio->setChecked(account.textImportZeroAmountsAsDeposits());
    form->importOptions_ZeroAmounts_Debits_Radio->setChecked(!account.textImportZeroAmountsAsDeposits());
    // Comes after the skip count is set, because the rule's values are gathered from the rows that
    // are left.
    ImportOptions_EntryKindRule_Populate();
    form->importOptions_FindDuplicates_Button->setChecked(account.textImportFindDuplicates());
    form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->setChecked(
        account.textImportFindDuplicatesStyle() == 1);
    form->importOptions_FindDuplicatesOnlyImportedEntries_Button->setChecked(
        account.textImportFindDuplicatesCompareTo() == 1);
    // toggled is sent only when a box changes state, so the enabling is brought up to date here
    // for boxes that already had the right one.
    ImportOptions_SyncInterface();
    form->importOptions_Message_Field->clear();
    if (!layoutButtons.isEmpty())
        layoutButtons.first()->setFocus();
}

// Only greys the dependent controls and leaves their choices alone, so they are still there when
// the option is switched on again.
void TLMTextImportController::ImportOptions_SyncInterface()
{
    const bool duplicates = form->importOptions_FindDuplicates_Button->isChecked();
    form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->setEnabled(duplicates);
    form->importOptions_FindDuplicatesOnlyImportedEntries_Button->setEnabled(duplicates);
    const bool rule = form->importOptions_EntryKindRule_Button->isChecked();
    form->importOptions_EntryKindRule_Field_Button->setEnabled(rule);
    form->importOptions_EntryKindRule_Value_Button->setEnabled(rule);
}

void TLMTextImportController::ImportOptions_EntryKindRule_Populate()
{
    QComboBox *fields = form->importOptions_EntryKindRule_Field_Button;
    // Set before the early return below, so the check box follows the account even for a file with
    // no lines.
    form->importOptions_EntryKindRule_Button->setChecked(importAccount &&
                                                         importAccount->textImportEntryKindRuleEnabled());
    fields->clear();
    form->importOptions_EntryKindRule_Value_Button->clear();
    if (!text || text->lines().isEmpty() || !importAccount)
        return;
    // Titled by the first line, the header when the file has one, skipped or not.
    const QStringList &first = text->lines().constFirst();
    // The first line may be shorter than the widest: with 3 titles and 5 columns, the last two are
    // named by TLMOrdinalText from 4 and 5.
    for (int k = 0; k < columnCount; ++k)
        fields->addItem(k < first.size() ? first[k] : TLMOrdinalText(k + 1));
    // The saved name is tried first, so the rule finds its column again in a file with another
    // column order. The saved index comes next, then column 0. An empty name is not searched for,
    // as it would match a column with an empty title.
    const QString savedName = importAccount->textImportEntryKindRuleFieldName();
    int selected = -1;
    for (int k = 0; k < fields->count() && !savedName.isEmpty(); ++k) {
        if (fields->itemText(k).compare(savedName, Qt::CaseInsensitive) == 0) {
            selected = k;
            break;
        }
    }
    if (selected < 0)
        selected = importAccount->textImportEntryKindRuleFieldIndex();
    if (selected < 0 || selected >= fields->count())
        selected = 0;
    fields->setCurrentIndex(selected);
    // setCurrentIndex does not send activated, so the values are filled here, before the saved one
    // is looked up.
    ImportOptions_EntryKindRule_ValueButton_Populate(selected);
    const int value = form->importOptions_EntryKindRule_Value_Button->findText(
        importAccount->textImportEntryKindRuleValue(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A saved value that is not among those offered gives way to the first one.
    form->importOptions_EntryKindRule_Value_Button->setCurrentIndex(std::max(value, 0));
}

void TLMTextImportController::ImportOptions_EntryKindRule_ValueButton_Populate(int fieldIndex)
{
    QComboBox *values = form->importOptions_EntryKindRule_Value_Button;
    values->clear();
    // The index is -1 when the field pop-up has no selection; the value list then stays empty.
    if (!text || fieldIndex < 0 || fieldIndex >= columnCount)
        return;
    // One walk down the column, each value known by its folded form.
    QStringList taken;
    QSet<QString> folded;
    const QList<QStringList> &lines = text->lines();
    // Starts after the skipped rows, so a skipped header's title is not offered as a value.
    for (qsizetype line = std::max(0, text->skipFirstRows()); line < lines.size(); ++line) {
        const QString field = lines[line].value(fieldIndex);
        if (field.isEmpty())
            continue;
        // "Debit" and "DEBIT" fold to the same key and are offered once, in the spelling met
        // first.
        const QString key = field.toCaseFolded();
        if (folded.contains(key))
            continue;
        folded.insert(key);
        taken.append(field);
        // The limit counts distinct values and applies before sorting, so a column with more of
        // them offers the first 200 in file order, not the first 200 of the alphabet.
        if (taken.size() == maximumRuleValues)
            break;
    }
    std::sort(taken.begin(), taken.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    values->addItems(taken);
    values->setCurrentIndex(taken.isEmpty() ? -1 : 0);
}

// The one place that joins check box and field; the field's number alone does not say whether rows
// are skipped.
int TLMTextImportController::skipCount() const
{
    return form->importOptions_SkipFirstRows_Button->isChecked()
               ? form->importOptions_SkipFirstRows_Field->value()
               : 0;
}

void TLMTextImportController::skipFirstRowsChanged()
{
    // The widgets exist before a file is read and after a run has dropped its reader, so there may
    // be nothing to update.
    if (!text)
        return;
    // Has to come before the reload, since the model takes its row count from the reader.
    text->setSkipFirstRows(skipCount());
    model->reload();
    // The rule's values follow the rows shown, keeping the chosen value while it is still offered.
    QComboBox *values = form->importOptions_EntryKindRule_Value_Button;
    // Read before the refill, which clears the box and selects its first item; that item stays
    // selected if the chosen value is gone.
    const QString chosen = values->currentText();
    ImportOptions_EntryKindRule_ValueButton_Populate(
        form->importOptions_EntryKindRule_Field_Button->currentIndex());
    const int index = values->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        values->setCurrentIndex(index);
}

int TLMTextImportController::Run()
{
    // Each step answers with a step code: stop ends the run, next goes on to the preview, and the
    // preview may send it back to the options. The reader lives through such a return.
    const int result =
        TLMRunImportSteps({{QStringLiteral("ImportOptions_Run"), [this] { return ImportOptions_Run(); }},
                           {QStringLiteral("Import_Run"), [this] { return Import_Run(); }}});
    // The model must let go before the reader is destroyed on the next line. A further run needs
    // ImportOptions_InitWithFile again.
    model->setReader(nullptr, 0);
    text.reset();
    return result;
}

int TLMTextImportController::ImportOptions_Run()
{
    if (!text || !importAccount)
        return TLMImportStepStop;
    // eventFilter turns a close into Cancel only while running is true, so the flag goes along
    // with the window.
    return TLMRunImportOptionsWindow(*window, running, *this, windowShownHook);
}

int TLMTextImportController::Import_Run()
{
    // Uses reader, document and account without checking them: ImportOptions_OK answers next only
    // when all three are there.
    return TLMRunImportPreview(*text, *accountsDocument, *importAccount, previewRunner);
}

void TLMTextImportController::ImportOptions_OK()
{
    if (!text || !importAccount || !accountsDocument)
        return;
    const QString decimal = form->importOptions_DecimalSeparator_ComboBox->currentText();
    const QString thousands = form->importOptions_ThousandsSeparator_ComboBox->currentText();
    // With one text for both, every separator would be taken out and "1,5" read as 15.
    if (!decimal.isEmpty() && decimal == thousands) {
        // Returns without ending the modal session and before anything is stored, so the window
        // stays up for a correction. Two empty separators pass this test.
        form->importOptions_Message_Field->setText(
            tr("The decimal separator and the thousands separator can't be the same."));
        form->importOptions_DecimalSeparator_ComboBox->setFocus();
        return;
    }
    form->importOptions_Message_Field->clear();
    TLMAccount &account = *importAccount;
    // Taken before the first setter runs, or a failed write could not put back what the account
    // had.
    const TextChoices before = TextChoices::of(account);

    QList<int> layout;
    for (QComboBox *button : layoutButtons)
        layout.append(selectedTag(button));
    // A file without columns has no pop-ups; the account then keeps its layout for the next file,
    // while the reader gets the empty one.
    if (!layout.isEmpty())
        account.setTextImportDataLayout(layout);
    text->setDataLayout(layout);
    const int skip = skipCount();
    account.setTextImportSkipFirstRows(skip);
    text->setSkipFirstRows(skip);
    const int dateFormat = selectedTag(form->importOptions_DateFormat_Button);
    account.setTextImportDateFormat(dateFormat);
    text->setDateFormat(dateFormat);
    account.setTextImportDecimalSeparator(decimal);
    account.setTextImportThousandsSeparator(thousands);
    // Read back from the account and not from the boxes, so the reader works with the text the
    // account actually holds.
    text->setDecimalSeparator(account.textImportDecimalSeparator());
    text->setThousandsSeparator(account.textImportThousandsSeparator());
    const bool zeroDeposits = form->importOptions_ZeroAmounts_Deposits_Radio->isChecked();
    account.setTextImportZeroAmountsAsDeposits(zeroDeposits);
    text->setImportZeroAmountsAsDeposits(zeroDeposits);
    // The account gets both index and title, as ImportOptions_EntryKindRule_Populate looks for the
    // title first and falls back on the index. The reader works on this one file and needs just
    // the index.
    if (form->importOptions_EntryKindRule_Button->isChecked()) {
        QComboBox *fields = form->importOptions_EntryKindRule_Field_Button;
        const int index = fields->currentIndex();
        const QString value = form->importOptions_EntryKindRule_Value_Button->currentText();
        account.setTextImportEntryKindRuleEnabled(true);
        account.setTextImportEntryKindRuleFieldIndex(index);
        account.setTextImportEntryKindRuleFieldName(fields->currentText());
        account.setTextImportEntryKindRuleValue(value);
        text->setEntryKindRuleEnabled(true);
        text->setEntryKindRuleFieldIndex(index);
        text->setEntryKindRuleValue(value);
    } else {
        // Index, title and value stay in the account, so the rule comes back as it was when it is
        // switched on again.
        account.setTextImportEntryKindRuleEnabled(false);
        text->setEntryKindRuleEnabled(false);
    }
    const bool duplicates = form->importOptions_FindDuplicates_Button->isChecked();
    // 1 is the value ImportOptions_Populate tests for to check the box again. Both sub-options are
    // stored even while the duplicate search itself is off.
    const int style = form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->isChecked() ? 1 : 0;
    const int compareTo = form->importOptions_FindDuplicatesOnlyImportedEntries_Button->isChecked() ? 1 : 0;
    account.setTextImportFindDuplicates(duplicates);
    account.setTextImportFindDuplicatesStyle(style);
    account.setTextImportFindDuplicatesCompareTo(compareTo);
    text->setFindDuplicates(account.textImportFindDuplicates());
    text->setFindDuplicatesStyle(account.textImportFindDuplicatesStyle());
    text->setFindDuplicatesCompareTo(account.textImportFindDuplicatesCompareTo());

    sqlite3 *database = accountsDocument->database();
    // A document without an open database is handled like a failed write.
    if (!database || !account.writeToSQLite3(database)) {
        // The choices never reached the document: the account keeps what it had, and the import
        // stops with the errors the command shows.
        before.applyTo(account);
        // Only the account is put back. The reader keeps the new choices, which does no harm to a
        // later import because Run drops it after the stop.
        ZARNStopModalSession(window, TLMImportStepStop);
        return;
    }
    // Reached after a successful write only, so a failed one leaves the document's date alone.
    accountsDocument->updateLastModifiedDate();
    ZARNStopModalSession(window, TLMImportStepNext);
}

// There is nothing to undo in the account, since the widgets write to it in ImportOptions_OK
// alone.
void TLMTextImportController::ImportOptions_Cancel()
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    ZARNStopModalSession(window, TLMImportStepStop);
}

bool TLMTextImportController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is Cancel.
    if (watched == window && event->type() == QEvent::Close && running) {
        // The event is refused and kept from the window, so the window is not closed behind the
        // modal session; Cancel ends that session instead. While no run is on, the close goes
        // through as usual.
        event->ignore();
        ImportOptions_Cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QComboBox *TLMTextImportController::encoding_Button() const
{
    // Like the accessors below, this hands out a widget the controller goes on owning; callers
    // must not delete it.
    return form->encoding_Button;
}
QRadioButton *TLMTextImportController::dataFormat_Comma_Radio() const
{
    return form->dataFormat_Comma_Radio;
}
QRadioButton *TLMTextImportController::dataFormat_Tab_Radio() const
{
    return form->dataFormat_Tab_Radio;
}
QCheckBox *TLMTextImportController::importOptions_SkipFirstRows_Button() const
{
    return form->importOptions_SkipFirstRows_Button;
}
// The range is set for each file from 0 to its number of lines, so all lines can be skipped.
QSpinBox *TLMTextImportController::importOptions_SkipFirstRows_Field() const
{
    return form->importOptions_SkipFirstRows_Field;
}
QComboBox *TLMTextImportController::importOptions_DateFormat_Button() const
{
    return form->importOptions_DateFormat_Button;
}
QComboBox *TLMTextImportController::importOptions_DecimalSeparator_ComboBox() const
{
    return form->importOptions_DecimalSeparator_ComboBox;
}
QComboBox *TLMTextImportController::importOptions_ThousandsSeparator_ComboBox() const
{
    return form->importOptions_ThousandsSeparator_ComboBox;
}
QRadioButton *TLMTextImportController::importOptions_ZeroAmounts_Deposits_Radio() const
{
    return form->importOptions_ZeroAmounts_Deposits_Radio;
}
// ImportOptions_OK reads only the deposits button, so checking this one counts through the other
// being switched off.
QRadioButton *TLMTextImportController::importOptions_ZeroAmounts_Debits_Radio() const
{
    return form->importOptions_ZeroAmounts_Debits_Radio;
}
QCheckBox *TLMTextImportController::importOptions_EntryKindRule_Button() const
{
    return form->importOptions_EntryKindRule_Button;
}
QComboBox *TLMTextImportController::importOptions_EntryKindRule_Field_Button() const
{
    return form->importOptions_EntryKindRule_Field_Button;
}
// Empty when the chosen column has no text in the rows that are left after skipping.
QComboBox *TLMTextImportController::importOptions_EntryKindRule_Value_Button() const
{
    return form->importOptions_EntryKindRule_Value_Button;
}
QLabel *TLMTextImportController::importOptions_TallomirLabel_Field() const
{
    return form->importOptions_TallomirLabel_Field;
}
// Visible in place of the scroll view when no line of the file has a field.
QLabel *TLMTextImportController::dataLayout_NoData_Field() const
{
    return form->dataLayout_NoData_Field;
}
QCheckBox *TLMTextImportController::importOptions_FindDuplicates_Button() const
{
    return form->importOptions_FindDuplicates_Button;
}
QCheckBox *TLMTextImportController::importOptions_FindDuplicatesOnlyDateAndAmount_Button() const
{
    return form->importOptions_FindDuplicatesOnlyDateAndAmount_Button;
}
QCheckBox *TLMTextImportController::importOptions_FindDuplicatesOnlyImportedEntries_Button() const
{
    return form->importOptions_FindDuplicatesOnlyImportedEntries_Button;
}
// Shows why an OK was turned down; cleared by the next OK that passes the separator test and each
// time the window is filled.
QLabel *TLMTextImportController::importOptions_Message_Field() const
{
    return form->importOptions_Message_Field;
}
QPushButton *TLMTextImportController::importOptions_OK_Button() const
{
    return form->importOptions_OK_Button;
}
QPushButton *TLMTextImportController::importOptions_Cancel_Button() const
{
    return form->importOptions_Cancel_Button;
}
