// The quick filters of the document window: the search fields of its three entry lists with
// their menus, and the labels beside them. The window holds them through these interfaces: the
// fields send it what the user types and chooses, and the window has them show each list's
// settings.
#pragma once

#include <QBrush>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QWidget;
struct TLMQuickFilterSettings;

// What the fields ask of the window that holds them.
class TLMQuickFilterWindowServices
{
public:
    virtual ~TLMQuickFilterWindowServices() = default;

    // The text of a field changed as the user typed.
    virtual void search_Field(QLineEdit *sender) = 0;
    // The cancel button of a field.
    virtual void search_Cancel_Button(QLineEdit *sender) = 0;
    // A choice of a field's menu, by its code.
    virtual void filter_Menu(int tag) = 0;
    // The menu's item that clears the whole quick filter.
    virtual void filter_Cancel_MenuItem() = 0;
};

// What the window asks of the quick filters.
class TLMQuickFilterServices
{
public:
    enum class List { entry, reconcile, allAccounts };

    // The fields and labels among the controls of `content`, found by their names, sending to
    // `window`. A field the content lacks is left out.
    static std::unique_ptr<TLMQuickFilterServices> makeQuickFilters(QWidget *content,
                                                                    TLMQuickFilterWindowServices &window);
    virtual ~TLMQuickFilterServices() = default;

    virtual QLineEdit *searchField(List list) const = 0;
    // The field's menu; null without the field.
    virtual QMenu *searchMenuTemplate(List list) const = 0;
    // The field shows the settings' text, its menu their choices, and the label what they narrow
    // by, with `filterName` the name of the field searched.
    virtual void populate(List list, const TLMQuickFilterSettings &settings, const QString &filterName) = 0;
    // A list without a quick filter: its field empty and off, its label empty.
    virtual void clear(List list) = 0;
    // Copies the check marks of the list's field menu into the View menu's search options.
    virtual void syncViewSearchOptionsMenu(List list, QMenu *menu) = 0;
    // Every field empty and on, every label empty.
    virtual void resetSearchFields() = 0;

    // The blue of the labels' text and icons for a line `height` points high.
    static QBrush blueTextGradientColorForHeight(double height);

    // Asks for a custom date range, starting from the date numbers given; true with the dates
    // chosen, false when the user cancelled. Tests put their own answer in (null goes back to the
    // date range panel).
    using DateRangeRunner = std::function<bool(int32_t &startDate, int32_t &endDate)>;
    static void setDateRangeRunner(DateRangeRunner runner);
    static bool runDateRangePanel(QWidget *parent, int32_t &startDate, int32_t &endDate);
};
