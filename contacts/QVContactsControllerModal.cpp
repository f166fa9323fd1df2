// The modal pick: the list view is lent to a window made for the run, with OK and Cancel under it.
#include "contacts/QVContactsController.h"

#include "contacts/QVContactsTableView.h"
#include "platform/QVUserDefaults.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A push button sized to fit its title and then 12 points wider.
QPushButton *modalPushButton(const QString &title, int tag, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setProperty("tag", tag);
    button->setAccessibleName(title);
    button->setFixedWidth(button->sizeHint().width() + 12);
    return button;
}

} // namespace

// Does not return until the session stops. The view is only lent: it must be back in ownWindow
// before the run's window is deleted, or it would be deleted as that window's child.
std::optional<QVContactEntry> QVContactsController::runModal()
{
    preShowPrep();
    // The view's own size, before the run's window takes it.
    const QSize viewSize = view->size();
    ZARNWindow *run = new ZARNWindow;
    // A QPointer, so it turns null by itself when the window is deleted at the end of the run.
    runWindow = run;
    run->setObjectName(QStringLiteral("contactsModalWindow"));
    run->setWindowTitle(tr("Contacts"));
    run->setAccessibleName(tr("Contacts"));

    moveViewInto(run);
    // The cast holds because moveViewInto has just given the window a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(run->layout());
    showBorder(true);
    // The strip is 2 points lower than 52 so that the view's bottom edge sits 2 points into it.
    auto *strip = new QWidget(run);
    strip->setFixedHeight(modalButtonStripHeight - 2);
    auto *buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(0, 0, 10, 13);
    buttons->setSpacing(0);
    buttons->addStretch();
    QPushButton *cancel = modalPushButton(tr("Cancel"), 0, strip);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *ok = modalPushButton(tr("OK"), 1, strip);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    buttons->addWidget(cancel, 0, Qt::AlignBottom);
    buttons->addWidget(ok, 0, Qt::AlignBottom);
    layout->addWidget(strip);
    run->setCancelButton(cancel);
    connect(ok, &QPushButton::clicked, this, [this] { modalButton(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { modalButton(0); });
    // The table outlives the run, so this connection is kept to be undone afterwards; otherwise
    // every run would add one more. The button connections end with their buttons.
    const QMetaObject::Connection doubleClicks =
        connect(table, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { modalContactsTableDoubleAction(index.row()); });

    // For a view 400 high the window is 452; the strip takes 50 of it and leaves 402 for the view.
    run->resize(viewSize.width(), viewSize.height() + modalButtonStripHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        run->move(screen->availableGeometry().center() - run->rect().center());
    // Restored after the centring, so a saved place and size win over it.
    const QByteArray saved = QVUserDefaults::objectForKey(modalWindowFrameName).toByteArray();
    if (!saved.isEmpty())
        run->restoreGeometry(saved);
    search->setFocus();

    const qint64 code = ZARNRunModalSession(run);

    disconnect(doubleClicks);
    QVUserDefaults::setObject(modalWindowFrameName, run->saveGeometry());
    run->hide();
    moveViewInto(ownWindow);
    showBorder(false);
    delete run;

    const QModelIndexList selected = table->selectionModel()->selectedRows();
    // The table and its selection have survived the move back, so the row is read only now. Any
    // code but 1, the tag of OK, answers nothing.
    if (code != 1 || filtered.isEmpty() || selected.isEmpty() || selected.first().row() >= filtered.size())
        return std::nullopt;
    return filtered.at(selected.first().row());
}

void QVContactsController::modalButton(int tag)
{
    // Between runs there is no window and the call does nothing.
    if (runWindow)
        ZARNStopModalSession(runWindow, tag);
}

void QVContactsController::modalContactsTableDoubleAction(int row)
{
    // A double-click on a heading leaves the run open.
    if (row >= 0 && row < filtered.size() && !filtered.at(row).isGroupHeader())
        modalButton(1);
}
