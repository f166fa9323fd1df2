/*
 * Connects the three search fields of a window with their menus and labels. The constructor finds
 * the controls by object name and builds a menu for each field; from then on typing, the cancel
 * button and menu choices go to the window services, and the window answers through populate,
 * clear and resetSearchFields. Nothing here stores the settings. Each control may be absent or be
 * destroyed before the pane, so it is tested before use.
 */
#include "filters/TLMQuickFilterPane.h"

#include "filters/TLMQuickFilterField.h"
#include "filters/TLMQuickFilterLabel.h"
#include "filters/TLMQuickFilterMenu.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/filters/TLMQuickFilter.h"
#include "widgets/dates/QVDateRangePanel.h"
#include "widgets/text/ZARNChiseledTextField.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

namespace {

// Rows stand in the order of the List enumerators, because the constructor uses the same index for
// this table and for lists.
const struct
{
    const char *field;
    const char *label;
} controlNames[] = {
    {"search_Field", "filter_Label_Field"},
    {"reconcile_Search_Field", "reconcile_Filter_Label_Field"},
    {"allAccounts_Search_Field", "allAccounts_Filter_Label_Field"},
};

TLMQuickFilterServices::DateRangeRunner &dateRangeRunner()
{
    // Created on first use and shared by the whole process, so a runner stays in place for each
    // window until it is replaced.
    static TLMQuickFilterServices::DateRangeRunner runner;
    return runner;
}

} // namespace

std::unique_ptr<TLMQuickFilterServices>
TLMQuickFilterServices::makeQuickFilters(QWidget *content, TLMQuickFilterWindowServices &window)
{
    return std::make_unique<TLMQuickFilterPane>(content, window);
}

QBrush TLMQuickFilterServices::blueTextGradientColorForHeight(double height)
{
    return TLMQuickFilterLabel::blueTextGradientColorForHeight(height);
}

void TLMQuickFilterServices::setDateRangeRunner(DateRangeRunner runner)
{
    dateRangeRunner() = std::move(runner);
}

bool TLMQuickFilterServices::runDateRangePanel(QWidget *parent, int32_t &startDate, int32_t &endDate)
{
    // A runner that has been set takes over completely: it receives the caller's two dates by
    // reference and no panel is made.
    if (dateRangeRunner())
        return dateRangeRunner()(startDate, endDate);
    using QVNSDateAdditions::dateNumber;
    using QVNSDateAdditions::dateWithDateNumber;
    QVDateRangePanel panel(QPoint(200, 200), dateWithDateNumber(startDate), dateWithDateNumber(endDate),
                           parent);
    // The dates are written only after the panel was accepted, so cancelling leaves the caller's
    // values as they were.
    if (!panel.run())
        return false;
    startDate = dateNumber(panel.fromDate());
    endDate = dateNumber(panel.toDate());
    return true;
}

TLMQuickFilterPane::TLMQuickFilterPane(QWidget *content, TLMQuickFilterWindowServices &window)
    : window(window)
{
    for (size_t list = 0; list < lists.size(); ++list) {
        Controls &controls = lists[list];
        // Without content the pointers stay null and the pane does nothing for any list.
        if (content) {
            controls.field =
                content->findChild<TLMQuickFilterField *>(QLatin1String(controlNames[list].field));
            controls.label =
                content->findChild<ZARNChiseledTextField *>(QLatin1String(controlNames[list].label));
        }
        connectField(controls, List(list) == List::allAccounts);
    }
}

TLMQuickFilterPane::~TLMQuickFilterPane()
{
    // The handlers capture this pane, while the connections are bound to the life of the fields.
    // Cutting them here prevents a field that outlives the pane from calling into a destroyed
    // object.
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
}

void TLMQuickFilterPane::connectField(Controls &controls, bool allAccounts)
{
    TLMQuickFilterField *field = controls.field;
    if (!field)
        return;
    // The field owns its menu and deletes it along with itself. The plain menu pointer is
    // therefore valid only while the field pointer is not null.
    controls.menu = new QMenu(field);
    controls.menu->setObjectName(field->objectName() + QStringLiteral("_Menu"));
    TLMQuickFilterMenu::addItems(controls.menu, allAccounts);
    field->setSearchMenuTemplate(controls.menu);
    QMenu *top = controls.menu;
    // Collected after addItems, since the two submenus must exist to be connected.
    QList<QMenu *> menus{top};
    for (QAction *item : top->actions())
        if (item->menu())
            menus.append(item->menu());
    for (QMenu *menu : menus)
        // A submenu's item reaches the menus it opened from too; each menu takes only its own.
        connections.push_back(
            QObject::connect(menu, &QMenu::triggered, field, [this, top, menu](QAction *item) {
                // Choosing "Month" under "This" triggers both the submenu and the top menu. The
                // top menu's handler finds the item is not its own and returns, so filter_Menu(31)
                // is called once.
                if (item->menu() || !menu->actions().contains(item))
                    return;
                if (item == TLMQuickFilterMenu::cancelItem(top))
                    window.filter_Cancel_MenuItem();
                else
                    window.filter_Menu(TLMQuickFilterMenu::tagOf(item));
            }));
    // textEdited is sent for the user's edits and not for setText or clear, so populate can fill
    // the field without starting another search.
    connections.push_back(QObject::connect(field, &QLineEdit::textEdited, field,
                                           [this, field] { window.search_Field(field); }));
    connections.push_back(QObject::connect(field, &TLMQuickFilterField::cancelButtonClicked, field,
                                           [this, field] { window.search_Cancel_Button(field); }));
}

QLineEdit *TLMQuickFilterPane::searchField(List list) const
{
    return lists[size_t(list)].field;
}

QMenu *TLMQuickFilterPane::searchMenuTemplate(List list) const
{
    // The field is tested first because the menu pointer would dangle once the field was gone.
    return lists[size_t(list)].field ? lists[size_t(list)].menu : nullptr;
}

void TLMQuickFilterPane::populate(List list, const TLMQuickFilterSettings &settings,
                                  const QString &filterName)
{
    Controls &controls = lists[size_t(list)];
    if (controls.field) {
        // Only a text that differs is set, so that the insertion point stays where the user types.
        if (controls.field->text() != settings.filterData)
            controls.field->setText(settings.filterData);
        // Undoes the disabling done by clear when the list gets a quick filter again.
        controls.field->setEnabled(true);
        controls.field->resetSearchButtons();
        TLMQuickFilterMenu::syncChecks(controls.menu, settings);
    }
    if (controls.label)
        TLMQuickFilterLabel::populate(*controls.label, settings, filterName,
                                      QGuiApplication::applicationState() == Qt::ApplicationActive);
}

// Unlike resetSearchFields, this turns the field off. The check marks of its menu stay as they are
// until the next populate.
void TLMQuickFilterPane::clear(List list)
{
    Controls &controls = lists[size_t(list)];
    if (controls.field) {
        controls.field->clear();
        controls.field->setEnabled(false);
        controls.field->resetSearchButtons();
    }
    if (controls.label)
        TLMQuickFilterLabel::clear(*controls.label);
}

void TLMQuickFilterPane::syncViewSearchOptionsMenu(List list, QMenu *menu)
{
    // For a list without a field, the View menu is left unchanged.
    if (const QMenu *menuTemplate = searchMenuTemplate(list))
        TLMQuickFilterMenu::copyChecks(*menuTemplate, menu);
}

void TLMQuickFilterPane::resetSearchFields()
{
    for (Controls &controls : lists) {
        if (controls.field) {
            controls.field->clear();
            controls.field->setEnabled(true);
            controls.field->resetSearchButtons();
        }
        if (controls.label)
            TLMQuickFilterLabel::clear(*controls.label);
    }
}
