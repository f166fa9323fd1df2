// The statement-info popover of the reconcile tab: the totals and counts of the resolved entries
// not yet reconciled, which the coming statement should show. It opens beside its button and closes
// when the user clicks elsewhere; dragged away by its title it becomes a small tool window of its
// own, which stays open and is refreshed with the tab.
#pragma once

#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The popover's title: it looks like a button and takes the keyboard, so that the popover has a
// first responder, but the mouse goes through it (to the popover, which is dragged by it) and
// neither a click nor a key presses it.
class TLMReconcileStatementInfoUnclickableButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TLMReconcileStatementInfoUnclickableButton(const QString &title, QWidget *parent = nullptr);

protected:
    bool hitButton(const QPoint &position) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class TLMReconcileStatementInfoPopover : public QWidget
{
    Q_OBJECT
public:
    explicit TLMReconcileStatementInfoPopover(QWidget *parent = nullptr);

    struct Values
    {
        QString depositsTotal, debitsTotal, total, depositsCount, debitsCount, entriesCount;
        // Whether there is an account: the values are drawn in the control text colour, else in
        // the disabled one.
        bool enabled = false;
    };
    // Shows the values and lays the popover out around them: each value as wide as its text and
    // 5 points more, the title 20 points in, the popover 20 points wider than what it holds, the
    // title centred, and every value as wide as the space right of the first one.
    void setValues(const Values &values);

    TLMReconcileStatementInfoUnclickableButton *titleControl() const { return title; }
    // Whether the user dragged it away from its button into a window of its own.
    bool isDetached() const { return detached; }
    // Called once it has been detached, so that the window forgets it as its popover.
    void setDetachHandler(std::function<void()> handler) { onDetach = std::move(handler); }

    static constexpr int margin = 20;
    static constexpr int fieldPadding = 5;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void detach(const QPoint &globalPosition);

    TLMReconcileStatementInfoUnclickableButton *title = nullptr;
    QLabel *fields[6] = {};
    QLabel *captions[6] = {};
    bool detached = false;
    std::function<void()> onDetach;
    // Where a drag began, in the popover's coordinates; none while no button is held.
    std::optional<QPoint> dragStart;
};
