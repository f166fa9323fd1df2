// Dragging rows of the accounts list within the real window: drag and drop events sent to the list
// offscreen, the stored rows read back with SQL. Accounts and their hidden flag, smart folders
// changing owner, folders kept in their account, drags that never begin, drops from elsewhere,
// and writes that fail and must leave everything as it was.
#include "mainwindow/TLMWindowSetUpFixture.h"
#include "support/TestTableDump.h"

#include "interchange/TLMDraggedRowsPayload.h"
#include "interchange/TLMPasteboardTypes.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>

#include <sqlite3.h>

namespace {

// A, B, C visible and H hidden; the document-wide smart folder Large; A holds the smart folder
// Food and the folders Bills and Trips.
constexpr const char *listSQL =
    "INSERT INTO accounts (name,creator,number,version,hidden) VALUES "
    "('A',0,1,28,0),('B',0,2,28,0),('C',0,3,28,0),('H',0,4,28,1);"
    "UPDATE general SET accountsOrder='0-1,0-2,0-3,0-4';"
    "INSERT INTO filters (name,creator,number,accountCreator,accountNumber) VALUES "
    "('Large',0,30001,2147483647,0),('Food',0,30002,0,1);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES "
    "('Bills',0,40001,0,1),('Trips',0,40002,0,1);"
    "UPDATE accounts SET smartFoldersOrder='0-30002',foldersOrder='0-40001,0-40002' WHERE number=1;";

// The part of a row a drop aims at. point() turns it into a pixel: one inside the top edge, the
// centre, or one inside the bottom edge.
enum class Edge { above, onto, below };

} // namespace

// Drives one real window over the rows of listSQL. A test writes a payload with drag(), sends the
// events with hover() or drop(), then compares the document's lists with what text() reads from
// its database. Checking both catches a change made in memory but not stored, or the reverse.
class TLMAccountsListDragDropTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the handler and the drop source reader are then in
        // place before open() builds the window.
        TLMWindowSetUpFixture::SetUp();
        // Counts each request to show errors and empties the controller, so a test can tell by
        // errorsShown whether a drop reported a failure, and errors of one case do not reach the
        // next.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        // Events built by hand have no drag in progress behind them, so Qt has no source widget to
        // report. The reader looks at the member when it is called, so a test changes the origin
        // of later events by assigning source.
        TLMAccountsOutlineView::setDropSourceReader([this](const QDropEvent &) { return source; });
        window = open(listSQL);
        // A fatal failure here ends SetUp, and googletest then skips the test body, so the tests
        // can use the pointers filled below without checking them again.
        ASSERT_NE(window, nullptr);
        list = window->accountsListView();
        model = window->accountsListModel();
        ASSERT_TRUE(list && model);
        // By default the rows come from this very list, which is what makes a drop acceptable; the
        // test of foreign drops assigns other origins.
        source = list;
        a = account("A");
        b = account("B");
        c = account("C");
        h = account("H");
        ASSERT_TRUE(a && b && c && h);
        // Plain pointers to objects the document holds. Later checks compare against them, so a
        // folder that was replaced by an equal copy during a move would be noticed.
        food = a->smartFolderWithIdee(QVUIIDMake(0, 30002));
        bills = a->folderWithIdee(QVUIIDMake(0, 40001));
        ASSERT_TRUE(food && bills);
    }
    void TearDown() override
    {
        // The reader has captured this fixture, so it is taken out before the fixture goes away.
        TLMAccountsOutlineView::setDropSourceReader(nullptr);
        TLMWindowSetUpFixture::TearDown();
    }

    // Looks through visible and hidden accounts alike and answers the first with that name, or
    // null. The document keeps ownership.
    TLMAccount *account(const char *name) const
    {
        for (const auto &candidate : document->accounts())
            if (candidate->name() == QLatin1String(name))
                return candidate.get();
        return nullptr;
    }
    // Joins the names in list order, so one string comparison checks both membership and order:
    // the start state reads "A,B,C,H".
    QString names(const QList<std::shared_ptr<TLMAccount>> &accounts) const
    {
        QStringList result;
        for (const auto &each : accounts)
            result << each->name();
        return result.join(u',');
    }
    // Reads through the document's own connection. Columns come back joined with "|", as in "1|1"
    // for a row of two ones.
    QString text(const char *sql) const { return TestQueryRows(document->database(), sql); }
    // The assertion ends just this helper when the statement fails; the failure is recorded, but
    // the calling test goes on.
    void exec(const char *sql) const
    {
        ASSERT_EQ(sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // The drag of these rows, as the window writes it.
    std::unique_ptr<QMimeData> drag(const QList<TLMAccountsListItem> &items) const
    {
        // The caller owns the pasteboard and must keep it alive while events that point to it are
        // sent. A refused write is recorded as a failure, yet the pasteboard is still returned.
        auto pasteboard = std::make_unique<QMimeData>();
        EXPECT_TRUE(window->AccountsList_WriteRows(items, *pasteboard));
        return pasteboard;
    }
    // A point on the row of the item: near its top edge, in its middle, near its bottom edge.
    QPoint point(const TLMAccountsListItem &item, Edge edge) const
    {
        // The row must be laid out: an item under a collapsed parent has no valid rectangle. Tests
        // that aim at a smart folder or folder expand its owner first.
        const QRect rect = list->visualRect(model->indexForItem(item));
        EXPECT_TRUE(rect.isValid());
        // QRect's bottom is the last pixel row inside it. A row with top 40 and height 20 has
        // bottom 59, so the three points lie at 41, 58 and 49, all within the row.
        const int y = edge == Edge::above   ? rect.top() + 1
                      : edge == Edge::below ? rect.bottom() - 1
                                            : rect.center().y();
        return QPoint(rect.center().x(), y);
    }
    // Hovers the drag there, as the window system sends it: entering the list, then moving over
    // it. Answers where it would land, or nothing when the list shows no drop.
    std::optional<TLMAccountsListDropTarget> hover(const QMimeData &pasteboard, const QPoint &at) const
    {
        // The events go to the viewport, because a Qt item view receives its drag events there and
        // passes them on to the view's own handlers.
        QDragEnterEvent enter(at, Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the list hears of every move of a drag of its rows";
        QDragMoveEvent move(at, Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        // The target the list shows and its answer to the move must agree, for refused places as
        // well as for accepted ones.
        EXPECT_EQ(move.isAccepted(), list->rowDropTarget().has_value());
        return move.isAccepted() ? list->rowDropTarget() : std::nullopt;
    }
    // Hovers, then lets go there: whether the drop was taken.
    bool drop(const QMimeData &pasteboard, const QPoint &at) const
    {
        // A real drop follows an enter and a move, so both are sent first. The target is not
        // needed here, but the checks inside hover() still run.
        std::ignore = hover(pasteboard, at);
        QDropEvent event(at, Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
        return event.isAccepted();
    }
    // The window controller itself is the item of the All Accounts row, and the address of its
    // show/hide item is that of the show/hide row. Neither row has an account behind it.
    TLMAccountsListItem allAccounts() const { return static_cast<TLMAccountsDocumentController *>(window); }
    TLMAccountsListItem showHide() const { return &window->showHideAccountsItem(); }

    CountingWindowController *window = nullptr;
    TLMAccountsOutlineView *list = nullptr;
    TLMAccountsListModel *model = nullptr;
    // What the reader reports as the origin of a drag; null stands for a drag from another
    // program.
    QObject *source = nullptr;
    TLMAccount *a = nullptr, *b = nullptr, *c = nullptr, *h = nullptr;
    TLMFilter *food = nullptr;
    TLMAccountFolder *bills = nullptr;
    // Starts at 0 for each test, since googletest builds a new fixture each time. A test with
    // several cases compares against the count before the case.
    int errorsShown = 0;
};

TEST_F(TLMAccountsListDragDropTest, AnAccountDroppedAtItsOwnPlaceOrOntoTheAccountAboveChangesNothing)
{
    // Four ways to aim at the place the account already has. Each must be refused while hovering
    // as well as on release, so no drop is offered that would do nothing.
    const struct
    {
        const char *name;
        TLMAccountsListItem row;
        Edge edge;
    } cases[] = {
        {"just above itself", b, Edge::above},
        {"just below itself", b, Edge::below},
        {"onto itself", b, Edge::onto},
        {"onto the account above", a, Edge::onto},
    };
    // One payload serves all cases, since it names the account by identifier and no case changes
    // anything.
    const std::unique_ptr<QMimeData> dragged = drag({b});
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(hover(*dragged, point(test.row, test.edge)));
        EXPECT_FALSE(drop(*dragged, point(test.row, test.edge)));
        EXPECT_EQ(names(document->accounts()), "A,B,C,H");
        EXPECT_EQ(text("SELECT accountsOrder FROM general"), "0-1,0-2,0-3,0-4");
    }
}

TEST_F(TLMAccountsListDragDropTest, AccountsMoveToTheTopAndAcrossTheShowHideRowHidingOrShowingThem)
{
    const std::unique_ptr<QMimeData> dragB = drag({b});
    // Onto All Accounts: the top of the accounts.
    EXPECT_EQ(hover(*dragB, point(allAccounts(), Edge::onto)),
              (TLMAccountsListDropTarget{std::monostate(), 1}));
    // The target seen above has row 1, because row 0 of the top level is All Accounts. B then
    // leads the accounts, and the stored order becomes 0-2,0-1,0-3,0-4.
    ASSERT_TRUE(drop(*dragB, point(allAccounts(), Edge::onto)));
    EXPECT_EQ(names(document->accounts()), "B,A,C,H");
    EXPECT_EQ(text("SELECT accountsOrder FROM general"), "0-2,0-1,0-3,0-4");

    // After the show/hide row: hidden, with its flag and modified date written.
    window->selectAccount(b, std::monostate());
    // The hidden accounts must start out folded away, or the check after the drop could not tell
    // that the drop itself unfolded them.
    ASSERT_FALSE(window->showHiddenAccounts());
    ASSERT_TRUE(drop(*dragB, point(showHide(), Edge::below)));
    EXPECT_EQ(names(document->accounts_Visible()), "A,C");
    EXPECT_EQ(names(document->accounts_Hidden()), "B,H");
    // The full order puts the visible accounts before the hidden ones. Dropped right after the
    // show/hide row, B comes first among the hidden, ahead of H, which is stored as
    // 0-1,0-3,0-2,0-4.
    EXPECT_EQ(names(document->accounts()), "A,C,B,H");
    EXPECT_TRUE(b->hidden());
    EXPECT_EQ(text("SELECT hidden, modifiedDate IS NOT NULL FROM accounts WHERE number=2"), "1|1");
    EXPECT_EQ(text("SELECT accountsOrder FROM general"), "0-1,0-3,0-2,0-4");
    EXPECT_TRUE(window->showHiddenAccounts()) << "the current account went among the hidden ones";

    // A hidden account dropped above the show/hide row: shown again.
    const std::unique_ptr<QMimeData> dragH = drag({h});
    // Just above the show/hide row is the end of the visible accounts, so H follows C. The order
    // is then A, C, H, B, stored as 0-1,0-3,0-4,0-2.
    ASSERT_TRUE(drop(*dragH, point(showHide(), Edge::above)));
    EXPECT_EQ(names(document->accounts_Visible()), "A,C,H");
    EXPECT_EQ(names(document->accounts_Hidden()), "B");
    EXPECT_EQ(text("SELECT name, hidden FROM accounts WHERE number=4"), "H|0");
    EXPECT_EQ(text("SELECT accountsOrder FROM general"), "0-1,0-3,0-4,0-2");
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMAccountsListDragDropTest, SmartFoldersChangeOwnerAndAreStoredWithIt)
{
    const std::unique_ptr<QMimeData> dragged = drag({food});
    // The same drop is tried on the locked and then on the unlocked account, so the lock is the
    // one difference between refusal and success.
    c->setAuthenticated(false);
    EXPECT_FALSE(hover(*dragged, point(c, Edge::onto))) << "a locked account takes nothing";
    c->setAuthenticated(true);
    ASSERT_TRUE(drop(*dragged, point(c, Edge::onto)));
    EXPECT_EQ(food->account(), c);
    EXPECT_TRUE(a->smartFolders().isEmpty());
    EXPECT_EQ(c->smartFolderWithIdee(QVUIIDMake(0, 30002)), food);
    EXPECT_EQ(text("SELECT accountCreator, accountNumber FROM filters WHERE number=30002"), "0|3");
    EXPECT_EQ(text("SELECT smartFoldersOrder FROM accounts WHERE number=3"), "0-30002");
    EXPECT_EQ(text("SELECT count(*) FROM removedfilters"), "0") << "no tombstone for a move";

    // Dropping onto All Accounts makes the folder document-wide: it has no account, its row gets
    // the null creator, and it goes behind Large in the order kept in general.
    ASSERT_TRUE(drop(*dragged, point(allAccounts(), Edge::onto)));
    EXPECT_EQ(food->account(), nullptr);
    EXPECT_EQ(document->smartFolderWithIdee(QVUIIDMake(0, 30002)), food);
    EXPECT_EQ(text("SELECT accountCreator FROM filters WHERE number=30002"),
              QString::number(QVUIIDNullCreator));
    EXPECT_EQ(text("SELECT smartFoldersOrder FROM general"), "0-30001,0-30002");

    // Within its owner it changes place; after the last one is the end of the list.
    list->expand(model->indexForItem(allAccounts()));
    const TLMAccountsListItem large = document->smartFolderWithIdee(QVUIIDMake(0, 30001));
    // The row counts within the smart folders of All Accounts, not within the top level, so the
    // place above Large is 0.
    EXPECT_EQ(hover(*dragged, point(large, Edge::above)), (TLMAccountsListDropTarget{allAccounts(), 0}));
    ASSERT_TRUE(drop(*dragged, point(large, Edge::above)));
    EXPECT_EQ(text("SELECT smartFoldersOrder FROM general"), "0-30002,0-30001");
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMAccountsListDragDropTest, FoldersStayInTheirAccountBehindItsSmartFolders)
{
    // The smart folder and folders need rows on screen before point() can aim at them.
    list->expand(model->indexForItem(a));
    const TLMAccountsListItem trips = a->folderWithIdee(QVUIIDMake(0, 40002));
    const std::unique_ptr<QMimeData> dragged = drag({bills});
    const struct
    {
        const char *name;
        TLMAccountsListItem row;
        Edge edge;
    } refused[] = {
        {"onto another account", c, Edge::onto},
        {"among the smart folders", food, Edge::above},
        {"onto its own account", a, Edge::onto},
        {"just below itself", bills, Edge::below},
    };
    // Each refused place is checked against the owner and the stored order, so a refusal that had
    // already moved something would show up.
    for (const auto &test : refused) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(hover(*dragged, point(test.row, test.edge)));
        EXPECT_FALSE(drop(*dragged, point(test.row, test.edge)));
        EXPECT_EQ(bills->account(), a);
        EXPECT_EQ(text("SELECT foldersOrder FROM accounts WHERE number=1"), "0-40001,0-40002");
    }
    // The children of A are Food at 0, Bills at 1 and Trips at 2, so below Trips is 3. The row is
    // counted with Bills still in its old place; once moved, it is the last of the two folders.
    EXPECT_EQ(hover(*dragged, point(trips, Edge::below)), (TLMAccountsListDropTarget{a, 3}));
    ASSERT_TRUE(drop(*dragged, point(trips, Edge::below)));
    EXPECT_EQ(a->folders().constLast().get(), bills);
    EXPECT_EQ(text("SELECT foldersOrder FROM accounts WHERE number=1"), "0-40002,0-40001");
}

TEST_F(TLMAccountsListDragDropTest, DragsCarryIdentifiersAndNeverBeginWithAllAccountsOrTheShowHideRow)
{
    // The first list mixes All Accounts with an ordinary account: one row that cannot be dragged
    // refuses the whole drag, and nothing is written for the other.
    for (const QList<TLMAccountsListItem> &items :
         {QList<TLMAccountsListItem>{allAccounts(), b}, QList<TLMAccountsListItem>{showHide()}}) {
        QMimeData pasteboard;
        EXPECT_FALSE(window->AccountsList_WriteRows(items, pasteboard));
        EXPECT_TRUE(pasteboard.formats().isEmpty());
    }
    EXPECT_TRUE(document->canSaveOrSync()) << "saving is given back";
    {
        // The block limits the dialog's life. It must be gone before the drag further down, which
        // is expected to be written.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &modal);
        QMimeData pasteboard;
        EXPECT_FALSE(window->AccountsList_WriteRows({b}, pasteboard)) << "no drag while a modal window is up";
        EXPECT_TRUE(pasteboard.formats().isEmpty());
    }

    const std::unique_ptr<QMimeData> dragged = drag({b, food});
    // Reads the payload back in the order the rows were given. The identifier is compared in its
    // encoded form, as the document's creators controller makes it.
    const auto rows = TLMDraggedRowsPayload::read(*dragged, TLMPasteboardTypes::draggedAccountData());
    ASSERT_TRUE(rows && rows->size() == 2);
    EXPECT_EQ(rows->at(0).kind, "account");
    EXPECT_EQ(rows->at(0).idee, document->creatorsController().UIIDToEncodedUIID(b->idee()));
    EXPECT_EQ(rows->at(1).kind, "smartFolder");
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountsListDragDropTest, RowsDroppedFromOutsideThisWindowAreRefused)
{
    QTreeView otherWindowsView;
    QMimeData garbled;
    // This case keeps the list as its source, so the unreadable payload alone must cause the
    // refusal.
    garbled.setData(TLMPasteboardTypes::draggedAccountData(), QByteArrayLiteral("not a property list"));
    const std::unique_ptr<QMimeData> dragged = drag({b});
    const struct
    {
        const char *name;
        QObject *from;
        const QMimeData *pasteboard;
    } cases[] = {
        {"another program", nullptr, dragged.get()},
        {"a view of another window", &otherWindowsView, dragged.get()},
        {"a payload that does not parse", list, &garbled},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        source = test.from;
        // The place is one where B is accepted when it comes from this list, so the refusal is due
        // to origin or payload. hover() also expects the enter event to be accepted here; it is
        // the move that is turned down.
        EXPECT_FALSE(hover(*test.pasteboard, point(allAccounts(), Edge::onto)));
        EXPECT_FALSE(drop(*test.pasteboard, point(allAccounts(), Edge::onto)));
        EXPECT_EQ(names(document->accounts()), "A,B,C,H");
        EXPECT_EQ(text("SELECT accountsOrder FROM general"), "0-1,0-2,0-3,0-4");
    }
}

TEST_F(TLMAccountsListDragDropTest, AFailedWriteLeavesTheRowsWhereTheyWereInMemoryAndInTheDatabase)
{
    // Each trigger aborts one write of the drop. The first stops the insert that stores the smart
    // folder under its new account; the second stops the order in general, so the hidden flag of
    // the same drop must not survive on its own.
    const struct
    {
        const char *name;
        const char *trigger;
        TLMAccountsListItem dragged;
        TLMAccountsListItem onto;
        Edge edge;
    } cases[] = {
        {"a smart folder moved to another account",
         "CREATE TRIGGER refuse BEFORE INSERT ON filters BEGIN SELECT RAISE(ABORT, 'refused'); END;", food, c,
         Edge::onto},
        {"an account hidden by the drop",
         "CREATE TRIGGER refuse BEFORE UPDATE OF accountsOrder ON general BEGIN SELECT RAISE(ABORT, "
         "'refused'); END;",
         b, showHide(), Edge::below},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        exec(test.trigger);
        const int shownBefore = errorsShown;
        const std::unique_ptr<QMimeData> dragged = drag({test.dragged});
        EXPECT_FALSE(drop(*dragged, point(test.onto, test.edge)));
        // Exactly one report per failed drop, neither silence nor one for each statement.
        EXPECT_EQ(errorsShown, shownBefore + 1);
        // Both cases create a trigger of the same name, so it has to go before the next one.
        exec("DROP TRIGGER refuse");

        // All of this is checked after either case, whichever row was dragged, so the second case
        // also shows that nothing was left over from the first.
        EXPECT_EQ(food->account(), a);
        EXPECT_EQ(a->smartFolderWithIdee(QVUIIDMake(0, 30002)), food);
        EXPECT_TRUE(c->smartFolders().isEmpty());
        EXPECT_EQ(text("SELECT accountNumber FROM filters WHERE number=30002"), "1");
        EXPECT_EQ(names(document->accounts_Visible()), "A,B,C");
        EXPECT_EQ(names(document->accounts_Hidden()), "H");
        EXPECT_FALSE(b->hidden());
        EXPECT_EQ(text("SELECT hidden FROM accounts WHERE number=2"), "0");
        EXPECT_EQ(text("SELECT accountsOrder FROM general"), "0-1,0-2,0-3,0-4");
    }
}
