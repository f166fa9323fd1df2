/*
 * Runs the sheet that edits one account across five panes switched by a mode control.
 * AccountEditSheet_Populate loads the widgets and edit values from the account; the document
 * accounts must be set before it, since the list panes and import pop-up read them. The name,
 * balance, icon, currency, check boxes, password and default types are only held here until the
 * caller reads them back. Adding, editing, importing and removing types change the account at
 * once. A pane is checked before it is left through the mode control, and AccountEditSheet_Close
 * empties the password fields, so the caller reads its results before closing.
 */
#include "accounts/TLMAccountEditSheet.h"

#include "accounts/TLMAccountIcons.h"
#include "accounts/TLMAccountTypesTableModel.h"
#include "accounts/TLMSpecificListsPane.h"
#include "accounts/TLMTypeEditWindow.h"
#include "foundation/dates/QVClock.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/ZARNImageViewPopUpButton.h"
#include "widgets/text/QVTextField.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/text/ZARNRefusedFieldText.h"
#include "widgets/windows/TLMPackageFileDialog.h"
#include "widgets/windows/ZARNTabView.h"
#include "widgets/windows/ZARNTabViewItem.h"

#include "ui_AccountEditSheet.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>

namespace {

// Indexed by tab tag, so the order must match the tags from generalTab to securityTab as well as
// the labels and views arrays in the constructor. shownTab goes the other way, from identifier
// back to tag.
constexpr const char *tabIdentifiers[] = {"general", "descriptions", "tofrom", "types", "security"};
// The keys of an icon item's data: the two pictures, and whether the user chose them.
const QString iconKey = QStringLiteral("icon");
// The large picture travels with the small one in the same item, so a choice always sets both edit
// icons together.
const QString icon128Key = QStringLiteral("icon128");
// Inserted only for pictures the user added; on other items the lookup yields an invalid value
// that reads as false, which is how addCustomIcon tells the two apart.
const QString customKey = QStringLiteral("custom");

// Stretches the whole image over the given size without regard to proportions, so callers pass a
// size from fittedIconSize.
QImage drawnInto(const QImage &image, const QSize &size)
{
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill, transparent parts of the source
    // would show garbage.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), image);
    return drawn;
}

} // namespace

// The sheet is made without a parent widget, so the returned pointer is its owner.
std::unique_ptr<TLMAccountEditSheetServices> TLMAccountEditSheetServices::makeAccountEditSheet()
{
    return std::make_unique<TLMAccountEditSheet>();
}

// Builds what stays the same for every account: tabs, connections, the two list panes and the
// types table. Nothing here depends on an account, and editAccount stays null until
// AccountEditSheet_Populate.
TLMAccountEditSheet::TLMAccountEditSheet(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::AccountEditSheet>())
{
    // Creates the widgets behind the form's pointers, so it has to precede every use of them
    // below.
    form->setupUi(this);
    setObjectName(QStringLiteral("accountEditSheet"));
    setWindowTitle(tr("Account"));
    setCancelButton(form->accountEditSheet_Cancel_Button);
    const QString labels[] = {tr("General"), tr("Descriptions"), tr("To/From"), tr("Types"), tr("Security")};
    QWidget *views[] = {form->accountEditSheet_General_View, form->accountEditSheet_Descriptions_View,
                        form->accountEditSheet_ToFroms_View, form->accountEditSheet_Types_View,
                        form->accountEditSheet_Security_View};
    ZARNTabView *tabs = form->accountEditSheet_TabView;
    // The mode control takes the place of the tab bar, so a change of pane by the user passes
    // through the leaving checks.
    tabs->setShowsTabBar(false);
    for (int tag = generalTab; tag <= securityTab; ++tag) {
        form->accountEditSheet_ModeControl->addSegment(labels[tag], tag);
        auto item = std::make_unique<ZARNTabViewItem>(QString::fromLatin1(tabIdentifiers[tag]));
        item->setLabel(labels[tag]);
        // Pins each pane at the size it has from the layout before the tab view takes it in.
        views[tag]->setFixedSize(views[tag]->size());
        item->setCustomView(views[tag]);
        tabs->addTabViewItem(std::move(item));
    }
    tabs->tabViewItemWithIdentifier(QStringLiteral("general"))
        ->setInitialFirstResponder(form->accountEditSheet_Name_Field);
    connect(form->accountEditSheet_ModeControl, &QVSegmentedControl::segmentSelected, this,
            [this](int tag) { accountEditSheet_ModeControl(tag); });
    // activated is emitted for a choice by the user but not for setCurrentIndex, so filling the
    // pop-up in AccountEditSheet_Populate does not count as a change of currency. The other
    // pop-ups rely on the same.
    connect(form->accountEditSheet_Currency_Button, &QComboBox::activated, this,
            [this] { accountEditSheet_Currency_Button(form->accountEditSheet_Currency_Button); });
    // textEdited is not emitted when code sets the text, which is why setStartingBalanceFormatter
    // colours the field itself.
    connect(form->accountEditSheet_StartingBalance_Field, &QLineEdit::textEdited, this,
            [this] { colourStartingBalance(); });
    descriptionsPane_ = std::make_unique<TLMSpecificListsPane>(
        TLMSpecificListsPane::Kind::descriptions,
        TLMSpecificListsPane::Controls{
            form->accountEditSheet_Descriptions_All_Button, form->accountEditSheet_Descriptions_Some_Button,
            form->accountEditSheet_Descriptions_Specific_Button,
            form->accountEditSheet_Descriptions_Some_PopUp, form->accountEditSheet_Descriptions_Outline,
            form->accountEditSheet_Descriptions_Add_Button, form->accountEditSheet_Descriptions_Change_Button,
            form->accountEditSheet_Descriptions_Remove_Button,
            form->accountEditSheet_Descriptions_Import_Button});
    toFromPane_ = std::make_unique<TLMSpecificListsPane>(
        TLMSpecificListsPane::Kind::toFrom,
        TLMSpecificListsPane::Controls{
            form->accountEditSheet_ToFrom_All_Button, form->accountEditSheet_ToFrom_Some_Button,
            form->accountEditSheet_ToFrom_Specific_Button, form->accountEditSheet_ToFrom_Some_PopUp,
            form->accountEditSheet_ToFrom_Outline, form->accountEditSheet_ToFrom_Add_Button,
            form->accountEditSheet_ToFrom_Change_Button, form->accountEditSheet_ToFrom_Remove_Button,
            form->accountEditSheet_ToFrom_Import_Button});
    typesModel = new TLMAccountTypesTableModel(this);
    QTableView *types = form->accountEditSheet_Types_Table;
    types->setModel(typesModel);
    types->verticalHeader()->hide();
    types->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        types->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The filter sees key presses before the table does, which lets eventFilter take Return for
    // itself.
    types->installEventFilter(this);
    connect(types, &QTableView::doubleClicked, this, [this](const QModelIndex &clicked) {
        if (clicked.isValid())
            AccountEditSheet_Types_Edit();
    });
    // The selection model exists only once setModel has run, and another setModel call would
    // replace it and lose this connection.
    connect(types->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { AccountEditSheet_Types_SyncInterface(); });
    connect(form->accountEditSheet_Types_Add_Button, &QPushButton::clicked, this,
            [this] { AccountEditSheet_Types_Add(); });
    connect(form->accountEditSheet_Types_Edit_Button, &QPushButton::clicked, this,
            [this] { AccountEditSheet_Types_Edit(); });
    connect(form->accountEditSheet_Types_Delete_Button, &QPushButton::clicked, this, [this] {
        if (selectedTypeRow() >= 0)
            AccountEditSheet_Types_Remove();
    });
    connect(form->accountEditSheet_Types_Import_Button, &QComboBox::activated, this,
            [this](int index) { accountEditSheet_Types_Import_Button(index); });
    // In a pull-down the first row serves as the title, which populateTypesImportPopUp fills in
    // and disables.
    form->accountEditSheet_Types_Import_Button->setPullsDown(true);
    connect(form->accountEditSheet_Types_DefaultDebitType_Button, &QComboBox::activated, this,
            [this] { accountEditSheet_Types_DefaultDebitType_Choose(); });
    connect(form->accountEditSheet_Types_DefaultDepositType_Button, &QComboBox::activated, this,
            [this] { accountEditSheet_Types_DefaultDepositType_Choose(); });
    for (QLineEdit *field : {static_cast<QLineEdit *>(form->accountEditSheet_Security_Password_Field),
                             static_cast<QLineEdit *>(form->accountEditSheet_Security_RetypePassword_Field)})
        field->setEchoMode(QLineEdit::Password);
    setBackgroundMode(2);
    tabs->selectTabViewItem(tabs->tabViewItemAtIndex(0));
}

// Members are destroyed before the base class deletes the child widgets. Whatever the widgets
// still point to, such as the formatters held in unique pointers, must therefore be detached here.
TLMAccountEditSheet::~TLMAccountEditSheet()
{
    // The panes let go of their outlines first.
    descriptionsPane_.reset();
    toFromPane_.reset();
    // The field may outlive its formatters by a moment while the window goes.
    form->accountEditSheet_StartingBalance_Field->setFormatter(nullptr);
    form->accountEditSheet_StartingBalance_Field->setEditingFormatter(nullptr);
}

// The accessors from here on return widgets that belong to this window; callers must neither
// delete them nor keep them beyond the sheet's life.
QVSegmentedControl *TLMAccountEditSheet::accountEditSheet_ModeControl() const
{
    return form->accountEditSheet_ModeControl;
}
ZARNTabView *TLMAccountEditSheet::accountEditSheet_TabView() const
{
    return form->accountEditSheet_TabView;
}
QLineEdit *TLMAccountEditSheet::accountEditSheet_Name_Field() const
{
    return form->accountEditSheet_Name_Field;
}
ZARNImageViewPopUpButton *TLMAccountEditSheet::accountEditSheet_Icon_Button() const
{
    return form->accountEditSheet_Icon_Button;
}
QVPopUpButton *TLMAccountEditSheet::accountEditSheet_Currency_Button() const
{
    return form->accountEditSheet_Currency_Button;
}
QVTextField *TLMAccountEditSheet::accountEditSheet_StartingBalance_Field() const
{
    return form->accountEditSheet_StartingBalance_Field;
}
QCheckBox *TLMAccountEditSheet::accountEditSheet_ShowAccount_Button() const
{
    return form->accountEditSheet_ShowAccount_Button;
}
QCheckBox *TLMAccountEditSheet::accountEditSheet_IncludeInAllAccounts_Button() const
{
    return form->accountEditSheet_IncludeInAllAccounts_Button;
}
QCheckBox *TLMAccountEditSheet::accountEditSheet_EnableSchedules_Button() const
{
    return form->accountEditSheet_EnableSchedules_Button;
}
QLineEdit *TLMAccountEditSheet::accountEditSheet_Security_Password_Field() const
{
    return form->accountEditSheet_Security_Password_Field;
}
QLineEdit *TLMAccountEditSheet::accountEditSheet_Security_RetypePassword_Field() const
{
    return form->accountEditSheet_Security_RetypePassword_Field;
}
QLabel *TLMAccountEditSheet::accountEditSheet_Security_PasswordAlert_Field() const
{
    return form->accountEditSheet_Security_PasswordAlert_Field;
}
QTableView *TLMAccountEditSheet::accountEditSheet_Types_Table() const
{
    return form->accountEditSheet_Types_Table;
}
QPushButton *TLMAccountEditSheet::accountEditSheet_Types_Add_Button() const
{
    return form->accountEditSheet_Types_Add_Button;
}
QPushButton *TLMAccountEditSheet::accountEditSheet_Types_Edit_Button() const
{
    return form->accountEditSheet_Types_Edit_Button;
}
QPushButton *TLMAccountEditSheet::accountEditSheet_Types_Delete_Button() const
{
    return form->accountEditSheet_Types_Delete_Button;
}
QVPopUpButton *TLMAccountEditSheet::accountEditSheet_Types_DefaultDebitType_Button() const
{
    return form->accountEditSheet_Types_DefaultDebitType_Button;
}
QVPopUpButton *TLMAccountEditSheet::accountEditSheet_Types_DefaultDepositType_Button() const
{
    return form->accountEditSheet_Types_DefaultDepositType_Button;
}
QVPopUpButton *TLMAccountEditSheet::accountEditSheet_Types_Import_Button() const
{
    return form->accountEditSheet_Types_Import_Button;
}
QPushButton *TLMAccountEditSheet::accountEditSheet_OK_Button() const
{
    return form->accountEditSheet_OK_Button;
}
QPushButton *TLMAccountEditSheet::accountEditSheet_Cancel_Button() const
{
    return form->accountEditSheet_Cancel_Button;
}

// The account is kept by pointer, not copied, so it must stay alive until AccountEditSheet_Close.
// Its currency must not be null, since both the formatter and the pop-up selection dereference it.
void TLMAccountEditSheet::AccountEditSheet_Populate(TLMAccount &account,
                                                    const QList<std::shared_ptr<TLMCurrency>> &currencies,
                                                    bool cancellable)
{
    // Comes first because the default-type pop-ups and the import pop-up filled further down read
    // editAccount.
    editAccount = &account;
    // 1: the edit values; a default type counts only when one of the account's types has its identifier.
    editDefaultDebitType = nullptr;
    editDefaultDepositType = nullptr;
    // Keeps the object from the account's own list rather than the default's, because
    // populateDefaultTypePopUp later compares pointers. Were two types to share an identifier, the
    // last one would be kept.
    for (const auto &type : account.types()) {
        if (account.defaultDebitType() && type->idee() == account.defaultDebitType()->idee())
            editDefaultDebitType = type;
        if (account.defaultDepositType() && type->idee() == account.defaultDepositType()->idee())
            editDefaultDepositType = type;
    }
    // An empty optional means the user has chosen no icon; a choice from the menu or an added
    // picture fills both.
    editIcon.reset();
    editIcon128.reset();
    // 2, 3.
    form->accountEditSheet_Name_Field->setText(account.name());
    populateIconMenu(TLMAccountIconAdditions::imageWithIconData(account.icon()),
                     TLMAccountIconAdditions::imageWithIconData(account.highResolutionIcon()));
    // 4.
    setStartingBalanceFormatter(account.currency(), account.startingBalance());
    // 5.
    form->accountEditSheet_Cancel_Button->setEnabled(cancellable);
    // 6: the pop-up by code, the first item when no code matches.
    editCurrency = account.currency();
    QVPopUpButton *popUp = form->accountEditSheet_Currency_Button;
    popUp->clear();
    int selected = -1;
    // A currency without a description shows its code alone, otherwise both, as in "EUR (Euro)".
    // If a code occurs twice, the first row with it is selected.
    for (const auto &currency : currencies) {
        popUp->addItem(currency->description().isEmpty()
                           ? currency->code()
                           : QStringLiteral("%1 (%2)").arg(currency->code(), currency->description()),
                       int(popUp->count()));
        if (selected < 0 && currency->code() == account.currency()->code())
            selected = popUp->count() - 1;
    }
    // Rows of the pop-up and entries of this list correspond one to one;
    // accountEditSheet_Currency_Button looks the chosen currency up by row.
    currencyChoices = currencies;
    // An unmatched code leaves selected at -1, which max raises to row 0; with no currencies at
    // all the pop-up has no selection.
    popUp->setCurrentIndex(currencies.isEmpty() ? -1 : std::max(selected, 0));
    // 7.
    form->accountEditSheet_ShowAccount_Button->setChecked(!account.hidden());
    form->accountEditSheet_IncludeInAllAccounts_Button->setChecked(!account.excludedFromAllAccounts());
    form->accountEditSheet_EnableSchedules_Button->setChecked(!account.schedulesDisabled());
    // 10: the completion lists.
    descriptionsPane_->populate(account, documentAccounts);
    toFromPane_->populate(account, documentAccounts);
    // The Types pane.
    editRemovedTypes.clear();
    typesModel->setAccount(&account);
    if (typesModel->rowCount() > 0)
        form->accountEditSheet_Types_Table->selectRow(0);
    // Called directly because an account without types causes no selection change, yet the buttons
    // and default pop-ups must still be brought up to date.
    AccountEditSheet_Types_SyncInterface();
    populateTypesImportPopUp();
    // 8: the password fields show the placeholder for a password that is set, never its digest.
    const QString shown = account.hasPassword() ? TLMAccount::passwordPlaceholder() : QString();
    form->accountEditSheet_Security_Password_Field->setText(shown);
    form->accountEditSheet_Security_RetypePassword_Field->setText(shown);
    form->accountEditSheet_Security_PasswordAlert_Field->clear();
    // 9.
    ZARNTabView *tabs = form->accountEditSheet_TabView;
    tabs->selectTabViewItem(tabs->tabViewItemAtIndex(0));
}

// The item carries both pictures in its data, so accountEditSheet_Icon_Button needs nothing but
// the item to make the choice. It is parented to the icon menu, and clearIconMenu uses that parent
// to decide what to delete.
QAction *TLMAccountEditSheet::iconItem(const QImage &icon, const QImage &icon128, bool custom)
{
    auto *item =
        new QAction(QIcon(QPixmap::fromImage(icon)), QString(), form->accountEditSheet_Icon_Button->menu());
    QVariantMap represented{{iconKey, icon}, {icon128Key, icon128}};
    if (custom)
        represented.insert(customKey, true);
    item->setData(represented);
    connect(item, &QAction::triggered, this, [this, item] { accountEditSheet_Icon_Button(item); });
    return item;
}

// Lays the menu out as the current icon at index 0, a separator at 1, then the built-in groups,
// another separator and "Choose...". addCustomIcon counts on the first two positions.
void TLMAccountEditSheet::populateIconMenu(const QImage &icon, const QImage &icon128)
{
    ZARNImageViewPopUpButton *control = form->accountEditSheet_Icon_Button;
    clearIconMenu();
    control->setImage(icon);
    QMenu *menu = control->menu();
    control->addItem(iconItem(icon, icon128, false));
    menu->addSeparator();
    for (const TLMAccountIconGroup &group : TLMAccountIcons::builtInGroups()) {
        QAction *item =
            iconItem(TLMAccountIcons::smallIcon(group.shown), TLMAccountIcons::largeIcon(group.shown), false);
        if (!group.icons.isEmpty()) {
            // A group is chosen from its submenu; its own item only opens it.
            auto *submenu = new QMenu(menu);
            for (const QString &name : group.icons)
                submenu->addAction(
                    iconItem(TLMAccountIcons::smallIcon(name), TLMAccountIcons::largeIcon(name), false));
            item->setMenu(submenu);
        }
        control->addItem(item);
    }
    menu->addSeparator();
    QAction *choose = control->addItemWithTitle(tr("Choose..."));
    choose->setObjectName(QStringLiteral("accountEditSheet_Icon_Choose"));
    connect(choose, &QAction::triggered, this, [this] { accountEditSheet_Icon_Choose(); });
    resetIconSelection();
}

// Empties the menu so that it can be filled again or left empty on closing. Only items parented to
// the menu are deleted; others, such as the separator addCustomIcon parents to the sheet, are just
// taken out.
void TLMAccountEditSheet::clearIconMenu()
{
    // Last item first, with the submenus of the colour groups.
    ZARNImageViewPopUpButton *control = form->accountEditSheet_Icon_Button;
    while (QAction *item = control->lastItem()) {
        control->menu()->removeAction(item);
        // Groups without a submenu return null here, and deleting null does nothing.
        delete item->menu();
        if (item->parent() == control->menu())
            delete item;
    }
    control->removeAllItems();
}

// A cancelled dialog or an empty path leaves the icon as it was.
void TLMAccountEditSheet::accountEditSheet_Icon_Choose()
{
    TLMPackageFileDialog panel(this, tr("Choose an Account Icon"), QString());
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setLabelText(QFileDialog::Accept, tr("Open"));
    if (panel.exec() != QDialog::Accepted || panel.chosenPath().isEmpty())
        return;
    QImage image(panel.chosenPath());
    // A file that cannot be read as a picture is represented by the icon the system shows for it,
    // asked for at 128 pixels, so files other than pictures can be chosen too.
    if (image.isNull())
        image = QFileIconProvider().icon(QFileInfo(panel.chosenPath())).pixmap(128).toImage();
    addCustomIcon(image);
}

// Puts the selection back on item 0 and clears all check marks. The picture shown is set
// separately with setImage, which the methods that take a new icon call after this one.
void TLMAccountEditSheet::resetIconSelection()
{
    ZARNImageViewPopUpButton *control = form->accountEditSheet_Icon_Button;
    control->selectItemAtIndex(0);
    for (QAction *item : control->menu()->actions())
        item->setChecked(false);
}

// Connected to the items made by iconItem, whose data holds both pictures. The choice reaches the
// edit values only; the account keeps its icon until the caller stores the new one.
void TLMAccountEditSheet::accountEditSheet_Icon_Button(QAction *item)
{
    if (!item)
        return;
    const QVariantMap represented = item->data().toMap();
    editIcon = represented.value(iconKey).value<QImage>();
    editIcon128 = represented.value(icon128Key).value<QImage>();
    resetIconSelection();
    form->accountEditSheet_Icon_Button->setImage(*editIcon);
}

// The smaller of the two ratios is used so that neither side exceeds the box. A 64 by 64 picture
// in a 40 by 20 box has ratios 0.625 and 0.3125 and becomes 20 by 20; a 10 by 10 picture has
// ratios 4 and 2 and is enlarged to 20 by 20 as well. A size without width or height gives an
// empty result.
QSize TLMAccountEditSheet::fittedIconSize(const QSizeF &size, const QSize &box)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const double scale = std::min(box.width() / size.width(), box.height() / size.height());
    return {int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))};
}

void TLMAccountEditSheet::addCustomIcon(const QImage &image)
{
    if (image.isNull())
        return;
    // Uses the size in points, so a picture with a device pixel ratio of 2 is measured at half its
    // pixel dimensions. Both icons are drawn from the original, not the large one from the small
    // one.
    const QSizeF points = image.deviceIndependentSize();
    const QImage icon = drawnInto(image, fittedIconSize(points, smallIconBox));
    const QImage icon128 = drawnInto(image, fittedIconSize(points, largeIconBox));
    ZARNImageViewPopUpButton *control = form->accountEditSheet_Icon_Button;
    const QList<QAction *> items = control->menu()->actions();
    // Custom icons stand newest first between the current icon and the built-in ones, with
    // separators around them.
    if (!items.value(2) || !items.value(2)->data().toMap().value(customKey).toBool()) {
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        control->insertItem(separator, 2);
    }
    control->insertItem(iconItem(icon, icon128, true), 2);
    editIcon = icon;
    editIcon128 = icon128;
    resetIconSelection();
    control->setImage(icon);
}

// Gives the field new display and editing formatters for the currency and then shows the value
// through them. Used for the first display as well as for each change of currency.
void TLMAccountEditSheet::setStartingBalanceFormatter(const std::shared_ptr<TLMCurrency> &currency,
                                                      double value)
{
    QVTextField *field = form->accountEditSheet_StartingBalance_Field;
    // The field holds plain pointers to the formatters, so they are detached before the
    // assignments below destroy the old ones.
    field->setFormatter(nullptr);
    field->setEditingFormatter(nullptr);
    startingBalanceFormatter = std::make_unique<TLMAmountFieldFormatter>(currency->formatter());
    startingBalanceEditingFormatter = std::make_unique<TLMAmountFieldFormatter>(currency->formatter(), true);
    field->setFormatter(startingBalanceFormatter.get());
    field->setEditingFormatter(startingBalanceEditingFormatter.get());
    // Set after the formatters so that the amount appears in the new currency's format.
    field->setObjectValue(value);
    colourStartingBalance();
}

// With the preference for coloured balances off, or without preferences, the palette is left
// untouched.
void TLMAccountEditSheet::colourStartingBalance()
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (!preferences || !preferences->useColorsForAccountBalancesAndTotals())
        return;
    QVTextField *field = form->accountEditSheet_StartingBalance_Field;
    // The text is looked at as well as the value so that the colour follows typing: a lone "-" is
    // already coloured as a debit although it is no amount yet. The value covers negative amounts
    // whose format does not begin with a minus sign.
    const bool debit = field->text().trimmed().startsWith(QLatin1Char('-')) || startingBalance() < 0;
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, ZARNNSColorAdditions::colorWithRGBAColor(
                                         debit ? preferences->debitsColor() : preferences->depositsColor()));
    field->setPalette(palette);
}

// Currencies are compared as objects, not by code. A row of -1 finds no entry in the list and
// changes nothing.
void TLMAccountEditSheet::accountEditSheet_Currency_Button(QVPopUpButton *sender)
{
    const int index = sender ? sender->currentIndex() : -1;
    const std::shared_ptr<TLMCurrency> chosen = currencyChoices.value(index);
    if (!chosen || chosen == editCurrency)
        return;
    // startingBalance() is evaluated before the call replaces the formatters, so the amount is
    // read under the old currency. No conversion takes place: 12.5 remains 12.5.
    setStartingBalanceFormatter(chosen, startingBalance());
    form->accountEditSheet_StartingBalance_Field->update();
    editCurrency = chosen;
}

// Asks the tab view, not the mode control, because the control already stands on the new segment
// when its action runs. With no match it answers generalTab.
int TLMAccountEditSheet::shownTab() const
{
    const ZARNTabViewItem *item = form->accountEditSheet_TabView->selectedTabViewItem();
    for (int tag = generalTab; tag <= securityTab; ++tag)
        if (item && item->identifier() == QLatin1String(tabIdentifiers[tag]))
            return tag;
    return generalTab;
}

void TLMAccountEditSheet::accountEditSheet_ModeControl(int tag)
{
    const int shown = shownTab();
    if (tag == shown)
        return;
    // The control has moved to the clicked segment by now, so a refusal has to move it back or it
    // would disagree with the pane shown. Should that report a selection again, the comparison
    // above ends it.
    if (!selectedTabMayBeLeft()) {
        form->accountEditSheet_ModeControl->selectSegmentWithTag(shown);
        return;
    }
    form->accountEditSheet_TabView->selectTabViewItemWithIdentifier(QString::fromLatin1(tabIdentifiers[tag]));
}

// Moves the control and the tab view together and skips the leaving check of the pane shown.
void TLMAccountEditSheet::accountEditSheet_General_Tab_Enter()
{
    form->accountEditSheet_ModeControl->selectSegmentWithTag(generalTab);
    form->accountEditSheet_TabView->selectTabViewItemWithIdentifier(QStringLiteral("general"));
}

// The balance is checked before the name, so when both are wrong the balance is reported first.
bool TLMAccountEditSheet::accountEditSheet_General_Tab_Exit()
{
    // A starting balance that is not wholly an amount is refused with why, never stored as 0.
    QVTextField *balance = form->accountEditSheet_StartingBalance_Field;
    // The member is declared with the base formatter type, and only the amount formatter can
    // explain a refusal. Before the first AccountEditSheet_Populate it is null, the cast yields
    // null and the check is skipped.
    if (const auto *amounts = dynamic_cast<const TLMAmountFieldFormatter *>(startingBalanceFormatter.get())) {
        QString why;
        if (!amounts->numberFromString(balance->text(), &why)) {
            ZARNRefuseFieldText(balance, why);
            return false;
        }
        ZARNClearFieldRefusal(balance);
    }
    if (!form->accountEditSheet_Name_Field->text().isEmpty())
        return true;
    // An emptied name is put back from the account and the pane is kept this once, so the user
    // sees what will be used. With "Savings" as the stored name, the next attempt finds "Savings"
    // in the field and succeeds.
    form->accountEditSheet_Name_Field->setText(editAccount ? editAccount->name() : QString());
    return false;
}

// Checks only the pane on show, because the others were checked when the mode control left them.
// The descriptions, to/from and types panes always agree.
bool TLMAccountEditSheet::selectedTabMayBeLeft()
{
    switch (shownTab()) {
    case generalTab:
        return accountEditSheet_General_Tab_Exit();
    case descriptionsTab:
        return accountEditSheet_Descriptions_Tab_Exit();
    case toFromTab:
        return accountEditSheet_ToFroms_Tab_Exit();
    case typesTab:
        return accountEditSheet_Types_Tab_Exit();
    default:
        return accountEditSheet_Security_Tab_Exit();
    }
}

QString TLMAccountEditSheet::passwordMismatchMessage()
{
    return tr("Account Password and Re-typed Password do not match!");
}

bool TLMAccountEditSheet::accountEditSheet_Security_Tab_Exit()
{
    if (form->accountEditSheet_Security_Password_Field->text() ==
        form->accountEditSheet_Security_RetypePassword_Field->text())
        return true;
    form->accountEditSheet_Security_PasswordAlert_Field->setText(passwordMismatchMessage());
    return false;
}

// Each pane writes its own choices into the account given, which need not be the one the sheet was
// populated from.
void TLMAccountEditSheet::storeLists(TLMAccount &account) const
{
    descriptionsPane_->storeInto(account);
    toFromPane_->storeInto(account);
}

// Decides between three cases: an empty field gives the digest of an empty text, the placeholder
// gives back the current digest unchanged, and other text gives a new digest. Only the first field
// is read, so accountEditSheet_Security_Tab_Exit must have confirmed that both agree.
QByteArray TLMAccountEditSheet::chosenPassword(const QByteArray &current) const
{
    const QString password = form->accountEditSheet_Security_Password_Field->text();
    if (password.isEmpty())
        return TLMAccount::passwordDigest(QString());
    if (password == TLMAccount::passwordPlaceholder())
        return current;
    return TLMAccount::passwordDigest(password);
}

// The password fields are emptied here, so chosenPassword has to be called before this; afterwards
// it would answer as if the user had removed the password.
void TLMAccountEditSheet::AccountEditSheet_Close()
{
    // Ends any editing before the values are gone.
    setFocus();
    clearIconMenu();
    // Typed passwords stay no longer than the sheet.
    form->accountEditSheet_Security_Password_Field->clear();
    form->accountEditSheet_Security_RetypePassword_Field->clear();
    // The type actions and default pop-ups test this pointer and do nothing more once it is null.
    editAccount = nullptr;
}

QString TLMAccountEditSheet::name() const
{
    return form->accountEditSheet_Name_Field->text();
}

// A value that is not a number becomes 0 in the conversion, so accountEditSheet_General_Tab_Exit
// checks the text itself before the result is relied on.
double TLMAccountEditSheet::startingBalance() const
{
    return form->accountEditSheet_StartingBalance_Field->objectValue().toDouble();
}

bool TLMAccountEditSheet::showAccount() const
{
    return form->accountEditSheet_ShowAccount_Button->isChecked();
}

bool TLMAccountEditSheet::includeInAllAccounts() const
{
    return form->accountEditSheet_IncludeInAllAccounts_Button->isChecked();
}

bool TLMAccountEditSheet::enableSchedules() const
{
    return form->accountEditSheet_EnableSchedules_Button->isChecked();
}

// The Types pane.

int TLMAccountEditSheet::selectedTypeRow() const
{
    const QModelIndexList rows = form->accountEditSheet_Types_Table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool TLMAccountEditSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the types table edits the selected type rather than pressing OK.
    if (watched == form->accountEditSheet_Types_Table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Without a selected row the key goes on to the base class and keeps its usual meaning in
        // the window.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedTypeRow() >= 0) {
            AccountEditSheet_Types_Edit();
            return true;
        }
    }
    return ZARNWindow::eventFilter(watched, event);
}

// Lets the caller refresh the pane after changing the account's types itself; the first type is
// selected, whichever was selected before.
void TLMAccountEditSheet::AccountEditSheet_Types_Reload()
{
    typesModel->reloadData();
    if (typesModel->rowCount() > 0)
        form->accountEditSheet_Types_Table->selectRow(0);
    AccountEditSheet_Types_SyncInterface();
}

// Runs on every change of selection and after each change to the types. Rebuilding the default
// pop-ups loses no choice, because the choices live in editDefaultDebitType and
// editDefaultDepositType rather than in the widgets.
void TLMAccountEditSheet::AccountEditSheet_Types_SyncInterface()
{
    const bool selected = selectedTypeRow() >= 0;
    form->accountEditSheet_Types_Edit_Button->setEnabled(selected);
    form->accountEditSheet_Types_Delete_Button->setEnabled(selected);
    populateDefaultTypePopUp(form->accountEditSheet_Types_DefaultDebitType_Button, false);
    populateDefaultTypePopUp(form->accountEditSheet_Types_DefaultDepositType_Button, true);
}

// Each type's row carries its index in the debit or deposit list, and "None" carries -1. With
// three types of which the second is chosen, rows 0 to 2 hold the types, row 3 the separator and
// row 4 "None", and row 1 is selected. With no types the separator is left out and "None" is row
// 0.
void TLMAccountEditSheet::populateDefaultTypePopUp(QVPopUpButton *popUp, bool deposit)
{
    popUp->clear();
    if (!editAccount)
        return;
    const TLMAccountEntryTypeList types = deposit ? editAccount->depositTypes() : editAccount->debitTypes();
    const std::shared_ptr<TLMAccountEntryType> &chosen =
        deposit ? editDefaultDepositType : editDefaultDebitType;
    int selected = -1;
    for (const auto &type : types) {
        if (chosen && type == chosen)
            selected = popUp->count();
        popUp->addItem(type->name(), int(popUp->count()));
    }
    if (popUp->count() > 0)
        popUp->insertSeparator(popUp->count());
    popUp->addItem(tr("None"), -1);
    // A default whose kind changed in the entry-type window shows as none here.
    popUp->setCurrentIndex(selected >= 0 ? selected : popUp->count() - 1);
}

// The row's data indexes the same list the pop-up was filled from, so the pop-up must be rebuilt
// whenever the types change; AccountEditSheet_Types_SyncInterface does that. "None" gives -1 and
// clears the default.
void TLMAccountEditSheet::accountEditSheet_Types_DefaultDebitType_Choose()
{
    QVPopUpButton *popUp = form->accountEditSheet_Types_DefaultDebitType_Button;
    const int index = popUp->currentData().toInt();
    editDefaultDebitType = editAccount && index >= 0 ? editAccount->debitTypes().value(index) : nullptr;
}

// The same for deposits, indexing depositTypes instead. The account's own default is not touched;
// the choice is read through defaultDepositType().
void TLMAccountEditSheet::accountEditSheet_Types_DefaultDepositType_Choose()
{
    QVPopUpButton *popUp = form->accountEditSheet_Types_DefaultDepositType_Button;
    const int index = popUp->currentData().toInt();
    editDefaultDepositType = editAccount && index >= 0 ? editAccount->depositTypes().value(index) : nullptr;
}

// Row 0 is the title and row 1 a separator, so the first document account stands in row 2. The
// data of an account's row is its index in documentAccounts, which saves callers from allowing for
// those two rows.
void TLMAccountEditSheet::populateTypesImportPopUp()
{
    QVPopUpButton *popUp = form->accountEditSheet_Types_Import_Button;
    popUp->clear();
    popUp->addItem(QStringLiteral("%1:").arg(tr("Import Types From")), -1);
    popUp->insertSeparator(1);
    // Single rows can be disabled only through a standard item model, which a combo box has by
    // default; with another model they stay enabled.
    auto *items = qobject_cast<QStandardItemModel *>(popUp->model());
    for (qsizetype index = 0; index < documentAccounts.size(); ++index) {
        TLMAccount *other = documentAccounts.at(index);
        popUp->addItem(other->name(), int(index));
        // An account that is not authenticated cannot be a source, nor can the account being
        // edited.
        if (items)
            items->item(popUp->count() - 1)->setEnabled(other->authenticated() && other != editAccount);
    }
    if (items)
        items->item(0)->setEnabled(false);
    popUp->setCurrentIndex(0);
}

void TLMAccountEditSheet::accountEditSheet_Types_Import_Button(int index)
{
    QVPopUpButton *popUp = form->accountEditSheet_Types_Import_Button;
    // Read before the pop-up returns to its title row. The argument is a row, whereas the data is
    // the index of the account.
    const int chosen = popUp->itemData(index).toInt();
    popUp->setCurrentIndex(0);
    TLMAccount *other = documentAccounts.value(chosen);
    // Repeats the exclusion of the edited account here, since its row may be enabled when the
    // model allows no disabling.
    if (!editAccount || chosen < 0 || !other || other == editAccount)
        return;
    editAccount->importTypesFromAccount(other);
    typesModel->reloadData();
    AccountEditSheet_Types_SyncInterface();
}

void TLMAccountEditSheet::AccountEditSheet_Types_Add()
{
    // The new type joins the account only if the entry-type window is accepted; on cancelling it
    // is simply dropped.
    TypeEditWindow_Open(std::make_shared<TLMAccountEntryType>(), true);
}

void TLMAccountEditSheet::AccountEditSheet_Types_Edit()
{
    if (!editAccount)
        return;
    // With nothing selected the row is -1, value() gives a null pointer and no window opens.
    if (const std::shared_ptr<TLMAccountEntryType> type = editAccount->types().value(selectedTypeRow()))
        TypeEditWindow_Open(type, false);
}

// Runs the entry-type window on a type and, when it is accepted, brings the account's list, its
// defaults and the table into line. Cancelling returns before any of that.
void TLMAccountEditSheet::TypeEditWindow_Open(const std::shared_ptr<TLMAccountEntryType> &type, bool isNew)
{
    if (!editAccount || !type)
        return;
    // Made once as a child of the sheet and used again for later types; the sheet deletes it with
    // its other children.
    if (!typeEditWindow_)
        typeEditWindow_ = new TLMTypeEditWindow(this);
    // A new type spends no identifier until OK.
    if (!typeEditWindow_->runWithType(*type) || !editAccount)
        return;
    TLMAccount &account = *editAccount;
    if (isNew) {
        // Without a source set through setIdeeSource, the type keeps the identifier it was created
        // with.
        if (ideeSource)
            type->setIdee(ideeSource());
        TLMAccountEntryTypeList types = account.types();
        types.append(type);
        account.setTypes(types);
    }
    type->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    // An edited name can change a type's place, so the list is sorted after edits as well as
    // additions. The stable sort leaves types with equal names in their existing order.
    TLMAccountEntryTypeList sorted = account.types();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    account.setTypes(sorted);
    // A default that changed kind stops being the default of its former kind.
    if (account.defaultDebitType() && account.defaultDebitType()->isDeposit())
        account.setDefaultDebitType(nullptr);
    if (account.defaultDepositType() && !account.defaultDepositType()->isDeposit())
        account.setDefaultDepositType(nullptr);
    if (editDefaultDebitType && editDefaultDebitType->isDeposit())
        editDefaultDebitType = nullptr;
    if (editDefaultDepositType && !editDefaultDepositType->isDeposit())
        editDefaultDepositType = nullptr;
    typesModel->reloadData();
    // Looked up again by pointer because sorting may have moved the type, so that the one just
    // edited stays selected.
    const int row = int(account.types().indexOf(type));
    if (row >= 0)
        form->accountEditSheet_Types_Table->selectRow(row);
    AccountEditSheet_Types_SyncInterface();
}

// Works on a copy of the list and hands it back with setTypes. The type itself survives in
// editRemovedTypes, from which the caller learns what was deleted.
void TLMAccountEditSheet::AccountEditSheet_Types_Remove()
{
    const int row = selectedTypeRow();
    if (!editAccount || row < 0)
        return;
    TLMAccountEntryTypeList types = editAccount->types();
    const std::shared_ptr<TLMAccountEntryType> type = types.value(row);
    if (!type)
        return;
    // Compared by identifier. The deleted type must not remain a default, or defaultDebitType() or
    // defaultDepositType() would hand the caller a type the account no longer has.
    if (editDefaultDepositType && QVUIIDEqual(editDefaultDepositType->idee(), type->idee()))
        editDefaultDepositType = nullptr;
    else if (editDefaultDebitType && QVUIIDEqual(editDefaultDebitType->idee(), type->idee()))
        editDefaultDebitType = nullptr;
    editRemovedTypes.append(type);
    types.removeAt(row);
    editAccount->setTypes(types);
    typesModel->reloadData();
    if (typesModel->rowCount() > 0)
        form->accountEditSheet_Types_Table->selectRow(std::min(row, typesModel->rowCount() - 1));
    AccountEditSheet_Types_SyncInterface();
}
