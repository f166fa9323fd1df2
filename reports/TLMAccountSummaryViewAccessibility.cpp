// The report as a screen reader reads it: a list named "Account Summary Report" whose items are the
// header's lines and then the rows, each named by the texts it draws in column order, joined by a
// tab (an empty row has the empty name).
#include "reports/TLMAccountSummaryView.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <memory>
#include <vector>

namespace {

class ReportAccessible;

// One line of the report. It answers through its list, which knows the report as it is now.
class ReportLineAccessible : public QAccessibleInterface
{
public:
    // The index counts header lines first and then rows. The line stores no text, so one object
    // stays correct when a rebuild replaces the report.
    ReportLineAccessible(ReportAccessible *list, int index) : list(list), index(index) {}
    bool isValid() const override;
    // A line has no QObject of its own. It is therefore registered with QAccessible by hand and
    // found again through the id kept in the list.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    ReportAccessible *list;
    int index;
};

class ReportAccessible : public QAccessibleWidget
{
public:
    explicit ReportAccessible(TLMAccountSummaryView *view) : QAccessibleWidget(view, QAccessible::List) {}
    // The lines hold a plain pointer to this list, so they must be removed before it goes.
    ~ReportAccessible() override { forgetLines(); }

    TLMAccountSummaryView *report() const { return static_cast<TLMAccountSummaryView *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return report()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    int headerCount() const { return int(report()->headerLines().size()); }
    int childCount() const override
    {
        // During a rebuild the list is empty, like the drawn report. Lines handed out earlier then
        // count as invalid and give an empty name.
        if (report()->isShowingProgress())
            return 0;
        return headerCount() + int(report()->summaryData().size());
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Lines are made when first asked for, and 0 marks a position without one. Asking for
        // index 6 first grows the list to seven entries and fills only the last. The registration
        // owns the new object, so it must be freed through QAccessible and not with delete.
        if (size_t(index) >= lines.size())
            lines.resize(size_t(index) + 1, 0);
        if (!lines[size_t(index)])
            lines[size_t(index)] = QAccessible::registerAccessibleInterface(
                new ReportLineAccessible(const_cast<ReportAccessible *>(this), index));
        return QAccessible::accessibleInterface(lines[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A line that was never requested has no object to compare with, so the answer is -1 for
        // it as for a foreign interface.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] && QAccessible::accessibleInterface(lines[i]) == child)
                return int(i);
        return -1;
    }
    QString lineText(int index) const
    {
        const int headers = headerCount();
        // With four header lines, index 3 is the last of them and index 6 is row 2. An index past
        // the end gives an empty text, because rowTexts() returns an empty list for it.
        if (index < headers)
            return report()->headerLines().value(index);
        return report()->rowTexts(index - headers).join(QLatin1Char('\t'));
    }
    QRect lineRect(int index) const
    {
        const TLMAccountSummaryView *view = report();
        const int headers = headerCount();
        const double top = index < headers ? view->xIndentation() + TLMAccountSummaryView::rowHeight * index
                                           : TLMAccountSummaryView::headerHeight +
                                                 TLMAccountSummaryView::rowHeight * (index - headers);
        const QRect local(0, int(top), view->width(), int(TLMAccountSummaryView::rowHeight));
        return QRect(view->mapToGlobal(local.topLeft()), local.size());
    }
    void forgetLines() const
    {
        // The ids are released through QAccessible, which deletes the interface registered under
        // each; positions still at 0 have nothing to release.
        for (QAccessible::Id id : lines)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        lines.clear();
    }

private:
    mutable std::vector<QAccessible::Id> lines;
};

bool ReportLineAccessible::isValid() const
{
    return index < list->childCount();
}

QWindow *ReportLineAccessible::window() const
{
    return list->window();
}

QAccessibleInterface *ReportLineAccessible::parent() const
{
    return list;
}

QString ReportLineAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && isValid() ? list->lineText(index) : QString();
}

QRect ReportLineAccessible::rect() const
{
    return list->lineRect(index);
}

QAccessibleInterface *reportAccessibleFactory(const QString &, QObject *object)
{
    // Qt asks the installed factories about other widgets too. Returning null for those lets it go
    // on to the next factory.
    if (auto *view = qobject_cast<TLMAccountSummaryView *>(object))
        return new ReportAccessible(view);
    return nullptr;
}

} // namespace

void TLMAccountSummaryView::installAccessibility()
{
    // The constructor of each view calls this. The static's initializer runs once, so the factory
    // is installed by the first view and later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(reportAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}
