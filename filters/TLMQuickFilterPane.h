// The three search fields of the document window with their menus and labels (see
// TLMQuickFilterServices.h).
#pragma once

#include "filters/TLMQuickFilterServices.h"

#include <QPointer>

#include <array>
#include <vector>

class TLMQuickFilterField;
class ZARNChiseledTextField;

class TLMQuickFilterPane : public TLMQuickFilterServices
{
public:
    TLMQuickFilterPane(QWidget *content, TLMQuickFilterWindowServices &window);
    ~TLMQuickFilterPane() override;

    QLineEdit *searchField(List list) const override;
    QMenu *searchMenuTemplate(List list) const override;
    void populate(List list, const TLMQuickFilterSettings &settings, const QString &filterName) override;
    void clear(List list) override;
    void syncViewSearchOptionsMenu(List list, QMenu *menu) override;
    void resetSearchFields() override;

private:
    struct Controls
    {
        QPointer<TLMQuickFilterField> field;
        QPointer<ZARNChiseledTextField> label;
        QMenu *menu = nullptr;
    };
    void connectField(Controls &controls, bool allAccounts);

    TLMQuickFilterWindowServices &window;
    std::array<Controls, 3> lists;
    // Cut when the pane goes, which may be before its fields.
    std::vector<QMetaObject::Connection> connections;
};
