// The alignment window, driven through its real widgets offscreen: the keys, buttons and drags that
// move the sample checks, Done and its stored offsets, a close that keeps nothing, the test page,
// and the grid recorded through a paint device of its own.

#include "CheckPrintFixture.h"

#include "checks/TLMCheckPrintingAdjustAlignmentController.h"
#include "checks/TLMCheckPrintingAdjustAlignmentViews.h"
#include "platform/QVUserDefaults.h"
#include "support/TestModalSteps.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPaintEngine>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using Alignment = TLMCheckPrintingAdjustAlignmentController;

// A paint device that keeps every line drawn on it with its pen's colour, in the painter's
// coordinates after its transform.
class LineRecorder : public QPaintDevice
{
public:
    struct Line
    {
        QLineF line;
        QColor color;
    };

    // QPainter talks to this engine directly. Only lines are kept: the pixmap and polygon
    // overrides do nothing, so a grid drawn any other way would leave the list empty and fail the
    // counts below.
    class Engine : public QPaintEngine
    {
    public:
        QList<Line> lines;
        QColor pen;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            // The state carries new values only for what its flags mark as changed, so the colour
            // is copied when the pen is flagged and kept for the lines that follow.
            if (state.state() & QPaintEngine::DirtyPen)
                pen = state.pen().color();
        }
        void drawLines(const QLineF *drawn, int count) override
        {
            for (int i = 0; i < count; ++i)
                lines.append({painter()->transform().map(drawn[i]), pen});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }
    };

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Line> &lines() const { return m_engine.lines; }

protected:
    // A Letter sheet at 72 dots per inch: 612 by 792 units, one unit to a point, so recorded
    // coordinates can be compared with page points as they are.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 612;
        case PdmHeight:
            return 792;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio multiplied by its fixed scale. Returning the scale itself
            // therefore means a ratio of exactly 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    // Mutable because paintEngine() is const yet must hand out a pointer the painter can write
    // through. The device owns the engine, so the lines can still be read after the painter has
    // ended.
    mutable Engine m_engine;
};

class AdjustAlignment : public CheckPrintFixture
{
public:
    Alignment alignment;
    const QString officeLaser = QStringLiteral("Office Laser");

    // Every test starts from the same place: no stored offsets, two made-up printers, the
    // three-per-page template on the office printer, and both offsets at zero.
    void SetUp() override
    {
        CheckPrintFixture::SetUp();
        QVUserDefaults::removeObject(Alignment::adjustmentsDefaultsKey);
        // Each printer is given a PDF path in the test's folder, and the tests read the printed
        // page back from there. Two printers let one test keep two prints in separate files.
        ZARNPrintOperation::setAvailablePrintersForTesting([this] {
            return QList<ZARNPrinterChoice>{
                {officeLaser, true, folder.filePath(QStringLiteral("office.pdf"))},
                {QStringLiteral("Home Inkjet"), false, folder.filePath(QStringLiteral("home.pdf"))}};
        });
        alignment.setCheckTemplate(&threePerPage());
        alignment.setPrinter({{QVPrintInfo::printerNameKey, officeLaser}});
        alignment.setInitialHorizontalAdjustment(0);
        alignment.setInitialVerticalAdjustment(0);
    }

    void TearDown() override
    {
        // These hooks are static and outlive the test. The printer list captures the fixture, so
        // it has to be cleared before the fixture goes away.
        ZARNPrintOperation::setAvailablePrintersForTesting({});
        Alignment::setKeyboardModifiersForTesting({});
        QVUserDefaults::removeObject(Alignment::adjustmentsDefaultsKey);
    }

    QString templateID() const { return threePerPage().string(QStringLiteral("ID")); }

    // When nothing is stored the value is invalid and the map comes back empty. A test that must
    // tell absent from empty asks the defaults for validity instead.
    QVariantMap stored() const
    {
        return QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey).toMap();
    }

    // Finds a widget by object name and type together. Without a match the result is null, and
    // callers use it unchecked, so both must agree with the window's own widgets.
    template <typename T> T *control(const char *name) const
    {
        return alignment.window()->findChild<T *>(QLatin1String(name));
    }

    // Runs the window, does `steps` in it once it shows, and answers whether Done ended it.
    bool runWith(const std::function<void()> &steps)
    {
        // Set up before run(), which does not return until the window closes. The step answers
        // false while the window is not yet visible, so no input is sent too early. The steps must
        // end the window themselves, with Done or Escape, or run() would keep waiting.
        TestModalSteps modal({[this, steps] {
            if (!alignment.window()->isVisible())
                return false;
            steps();
            return true;
        }});
        const bool done = alignment.run();
        // Without this, a window that closed before the steps ran could pass for a normal end.
        EXPECT_TRUE(modal.done());
        return done;
    }

    // Sends separate key clicks to the drawing itself, so three presses of an arrow are three
    // moves of one point.
    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(alignment.alignmentView(), key);
    }
};

} // namespace

TEST_F(AdjustAlignment, KeysButtonsAndDoneStoreWholePointOffsets)
{
    const bool done = runWith([this] {
        press(Qt::Key_Right, 3);
        press(Qt::Key_Up);
        control<QPushButton>("doneButton")->click();
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(alignment.horizontalAdjustment(), 3);
    EXPECT_EQ(alignment.verticalAdjustment(), 1);
    // Offsets are stored per printer and template: the key is the printer name, a hyphen and the
    // template's ID, and the value is a map with both directions.
    const QVariantMap entry = stored().value(officeLaser + QLatin1Char('-') + templateID()).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("horizontal")).typeId(), QMetaType::Double);
    EXPECT_EQ(entry.value(QStringLiteral("horizontal")).toDouble(), 3.0);
    EXPECT_EQ(entry.value(QStringLiteral("vertical")).toDouble(), 1.0);
    // The drawing sits where the offsets say, y up: one point up is one pixel higher.
    EXPECT_EQ(alignment.alignmentView()->pos(), QPoint(3, -1));
}

TEST_F(AdjustAlignment, EachControlMovesTheDrawing)
{
    // Each case starts from (5, 2), two different non-zero values, so a swapped axis, a wrong sign
    // or a missing reset shows up. Two left presses give 5 - 2 = 3 with the vertical still 2, and
    // one down gives 2 - 1 = 1.
    struct Case
    {
        const char *name;
        std::function<void(AdjustAlignment &)> act;
        QPoint expected;
    };
    const QList<Case> cases{
        {"left arrow key", [](AdjustAlignment &t) { t.press(Qt::Key_Left, 2); }, {3, 2}},
        {"down arrow key", [](AdjustAlignment &t) { t.press(Qt::Key_Down); }, {5, 1}},
        {"period", [](AdjustAlignment &t) { t.press(Qt::Key_Period); }, {0, 0}},
        {"other key", [](AdjustAlignment &t) { t.press(Qt::Key_A); }, {5, 2}},
        {"reset button", [](AdjustAlignment &t) { t.control<QToolButton>("resetButton")->click(); }, {0, 0}},
        {"left button",
         [](AdjustAlignment &t) { t.control<QToolButton>("leftArrowButton")->click(); },
         {4, 2}},
        {"down button",
         [](AdjustAlignment &t) { t.control<QToolButton>("downArrowButton")->click(); },
         {5, 1}},
        {"right button",
         [](AdjustAlignment &t) { t.control<QToolButton>("rightArrowButton")->click(); },
         {6, 2}},
        {"up button", [](AdjustAlignment &t) { t.control<QToolButton>("upArrowButton")->click(); }, {5, 3}},
        {"unknown tag", [](AdjustAlignment &t) { t.alignment.adjustAlignmentButton(7); }, {5, 2}},
    };
    // Called directly because this test works on the views without going through run().
    alignment.syncAlignmentScrollView();
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Both offsets are put back before each case, so no case depends on the one before it.
        alignment.setHorizontalAdjustment(5);
        alignment.setVerticalAdjustment(2);
        each.act(*this);
        EXPECT_EQ(QPoint(int(alignment.horizontalAdjustment()), int(alignment.verticalAdjustment())),
                  each.expected);
        // pageOrigin() counts y upward like the offsets do, so it equals them without the sign
        // change that the widget's pos() shows.
        EXPECT_EQ(alignment.alignmentView()->pageOrigin(), each.expected);
    }
}

TEST_F(AdjustAlignment, DraggingMovesByThePointerAndTheGridLetsTheMouseThrough)
{
    alignment.syncAlignmentScrollView();
    QWidget *document = alignment.documentView();
    alignment.window()->show();
    QWidget *overlay = document->findChild<QWidget *>(QStringLiteral("alignmentOverlayView"));
    ASSERT_NE(overlay, nullptr);
    // The overlay lies over the drawing, yet a press in the page reaches the drawing.
    const QPoint inPage(400, 300);
    EXPECT_EQ(document->childAt(inPage), alignment.alignmentView());

    // Positions in the window: the view moves under the pointer as it is dragged.
    QWidget *view = alignment.alignmentView();
    QWidget *window = alignment.window();
    const QPoint start = view->mapTo(window, inPage);
    // Maps at the moment of the call, so each event must get its own conversion. Once the drawing
    // has followed the pointer by (5, -3), the window position start + (7, -4) lies at inPage +
    // (2, -1) in the view; a point converted earlier would count the first move twice.
    const auto local = [view, window](const QPoint &inWindow) { return view->mapFrom(window, inWindow); };
    QTest::mousePress(view, Qt::LeftButton, {}, local(start));
    QTest::mouseMove(view, local(start));
    EXPECT_EQ(alignment.horizontalAdjustment(), 0) << "a drag to the same place changes nothing";
    QTest::mouseMove(view, local(start + QPoint(5, -3)));
    // The release lies further on than the last move, so it has to move the drawing too. Seven to
    // the right and four pixels up give offsets of 7 and 4, with y turned upward.
    QTest::mouseRelease(view, Qt::LeftButton, {}, local(start + QPoint(7, -4)));
    EXPECT_EQ(alignment.horizontalAdjustment(), 7);
    EXPECT_EQ(alignment.verticalAdjustment(), 4);
    alignment.window()->hide();
}

TEST_F(AdjustAlignment, ClosingWithEscapeKeepsTheOffsetsItOpenedWithAndStoresNothing)
{
    alignment.setInitialHorizontalAdjustment(2);
    alignment.setInitialVerticalAdjustment(-1);
    const bool done = runWith([this] {
        // Takes the horizontal offset from 2 to 6 before the close, so finding 2 again afterwards
        // proves that it was put back and not merely left alone.
        press(Qt::Key_Right, 4);
        QTest::keyClick(alignment.window(), Qt::Key_Escape);
    });
    EXPECT_FALSE(done);
    EXPECT_FALSE(alignment.window()->isVisible());
    EXPECT_EQ(alignment.horizontalAdjustment(), 2);
    EXPECT_EQ(alignment.verticalAdjustment(), -1);
    // The key itself must be missing: writing the opening offsets back would fail here as well.
    EXPECT_FALSE(QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey).isValid());
}

TEST_F(AdjustAlignment, DoneKeepsOtherEntriesAndANamelessPrinterHasItsOwnKey)
{
    // An entry for another printer and template, there to show that Done adds to the stored map
    // and does not replace it.
    const QVariantMap other{{QStringLiteral("horizontal"), 9.0}, {QStringLiteral("vertical"), 9.0}};
    QVUserDefaults::setObject(Alignment::adjustmentsDefaultsKey,
                              QVariantMap{{QStringLiteral("Home Inkjet-X"), other}});
    // With an empty printer name the key starts with the hyphen, followed by the template's ID, so
    // offsets for a saved file stay apart from those of named printers.
    alignment.setPrinter({{QVPrintInfo::printerNameKey, QString()},
                          {QVPrintInfo::pdfFileKey, folder.filePath(QStringLiteral("saved.pdf"))}});
    EXPECT_TRUE(runWith([this] {
        control<QToolButton>("downArrowButton")->click();
        control<QPushButton>("doneButton")->click();
    }));
    const QVariantMap all = stored();
    EXPECT_EQ(all.value(QStringLiteral("Home Inkjet-X")).toMap(), other);
    EXPECT_EQ(all.value(QLatin1Char('-') + templateID()).toMap().value(QStringLiteral("vertical")).toDouble(),
              -1.0);
    // The statement names the file choice as the panel does.
    EXPECT_TRUE(control<QLabel>("statementField")->text().contains(QStringLiteral("\"Save as PDF\"")));
}

TEST_F(AdjustAlignment, TheStatementNamesTemplateAndPrinterAndTheInstructionsFollowIt)
{
    EXPECT_TRUE(runWith([this] { control<QPushButton>("doneButton")->click(); }));
    const QLabel *statement = control<QLabel>("statementField");
    EXPECT_EQ(statement->text(),
              QStringLiteral("To adjust the alignment for the template \"%1\" on the printer "
                             "\"Office Laser\":")
                  .arg(threePerPage().string(QStringLiteral("Name"))));
    // QRect::bottom() is the last row inside the label, so adding 1 gives its true lower edge, and
    // 8 is the gap below it. The expectation follows the label's height, so it holds when the
    // statement wraps onto more lines.
    EXPECT_EQ(control<QWidget>("instructionsView")->y(), statement->geometry().bottom() + 1 + 8);
}

TEST_F(AdjustAlignment, ATestPagePrintsStraightToThePrinterOverAnUnmovedGrid)
{
    alignment.syncAlignmentScrollView();
    alignment.setHorizontalAdjustment(4);
    EXPECT_FALSE(alignment.baseView()->isHidden()) << "the faded drawing shows where the checks last printed";
    alignment.printButton();
    const TestPdfText moved = TestReadPdfText(folder.filePath(QStringLiteral("office.pdf")));
    // The page was just printed at 4 and the offset is still 4, so the faded drawing would lie
    // exactly under the live one and is hidden. Moving to 0 brings it back, and returning to 4
    // hides it again.
    EXPECT_TRUE(alignment.baseView()->isHidden());
    EXPECT_EQ(alignment.lastPrintedHorizontalAdjustment(), 4);
    alignment.setHorizontalAdjustment(0);
    EXPECT_FALSE(alignment.baseView()->isHidden());
    alignment.setHorizontalAdjustment(4);
    EXPECT_TRUE(alignment.baseView()->isHidden()) << "back at the printed place";

    // Prints the same page once more at offset 0, on the other printer, as the reference for the
    // moved one.
    alignment.setPrinter({{QVPrintInfo::printerNameKey, QStringLiteral("Home Inkjet")}});
    alignment.setHorizontalAdjustment(0);
    alignment.printButton();
    const TestPdfText still = TestReadPdfText(folder.filePath(QStringLiteral("home.pdf")));
    ASSERT_FALSE(still.words.isEmpty());
    // The words are compared by index below, so both lists must have the same length before the
    // loop starts.
    ASSERT_EQ(moved.words.size(), still.words.size());
    for (qsizetype i = 0; i < still.words.size(); ++i)
        EXPECT_NEAR(moved.words.at(i).box.left() - still.words.at(i).box.left(), 4, 0.05)
            << still.words.at(i).text.toStdString();
}

TEST_F(AdjustAlignment, TheTestPageLiesOnTheWholeSheetWhateverMarginsThePrinterHad)
{
    // Margins of 72 and 90 points are large enough that, if they shifted the page, every word
    // would miss the tolerance of 0.05 by far.
    alignment.setPrinter({{QVPrintInfo::printerNameKey, officeLaser},
                          {QVPrintInfo::leftMarginKey, 72.0},
                          {QVPrintInfo::topMarginKey, 90.0}});
    alignment.printButton();
    const TestPdfText printed = TestReadPdfText(folder.filePath(QStringLiteral("office.pdf")));
    // The reference is the same template in test mode, printed through the fixture's helper
    // without those margins or any adjustment.
    TLMCheckPrintingView sample;
    sample.setCheckTemplate(&threePerPage());
    sample.setTestMode(true);
    const TestPdfText expected = print(sample, "sample.pdf");
    ASSERT_FALSE(expected.words.isEmpty());
    ASSERT_EQ(printed.words.size(), expected.words.size());
    for (qsizetype i = 0; i < expected.words.size(); ++i) {
        EXPECT_NEAR(printed.words.at(i).box.left(), expected.words.at(i).box.left(), 0.05);
        EXPECT_NEAR(printed.words.at(i).box.top(), expected.words.at(i).box.top(), 0.05);
    }
}

TEST_F(AdjustAlignment, AltShowsThePrintPanelBeforeTheTestPage)
{
    // Stands in for the real keyboard state, so Alt counts as held when the print button asks for
    // it.
    Alignment::setKeyboardModifiersForTesting([] { return Qt::KeyboardModifiers(Qt::AltModifier); });
    bool panelShown = false;
    // Must be in place before printButton(), since the panel runs modally inside that call. The
    // step answers false until the active modal window is the named panel, then rejects it.
    TestModalSteps modal({[&panelShown] {
        auto *panel = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!panel || panel->objectName() != QStringLiteral("alignmentPrintPanel"))
            return false;
        panelShown = true;
        panel->reject();
        return true;
    }});
    alignment.printButton();
    EXPECT_TRUE(panelShown);
    // A rejected panel must leave no page behind, not even an empty file.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("office.pdf"))));
}

TEST(CheckAlignmentGrid, LetterPageLinesRunOverTheRightHalfWithAMajorLineEveryFiftyPoints)
{
    LineRecorder device;
    {
        // The inner scope ends the painter before the recorded lines are read.
        QPainter painter(&device);
        TLMCheckAlignmentDrawGrid(painter, QSizeF(612, 792), Qt::red, Qt::blue);
    }
    const QList<LineRecorder::Line> &lines = device.lines();
    QList<double> xs, ys;
    for (const LineRecorder::Line &each : lines) {
        // A grid line with equal x at both ends is vertical; everything else is taken as
        // horizontal and checked against the full width.
        const bool vertical = each.line.x1() == each.line.x2();
        if (vertical) {
            xs << each.line.x1();
            EXPECT_EQ(each.line.y1(), 20);
            EXPECT_EQ(each.line.y2(), 770);
            // Comparing two truth values checks both directions: a line is red exactly when it
            // stands a multiple of 50 from the left edge, so 286 and 336 are red and 296 is not.
            // Horizontal lines are counted from 770 in the same way.
            EXPECT_EQ(each.color == Qt::red, int(each.line.x1() - 286) % 50 == 0) << each.line.x1();
        } else {
            ys << each.line.y1();
            EXPECT_EQ(each.line.x1(), 286);
            EXPECT_EQ(each.line.x2(), 586);
            EXPECT_EQ(each.color == Qt::red, int(770 - each.line.y1()) % 50 == 0) << each.line.y1();
        }
    }
    // Lines stand 10 points apart with both edges included: (586 - 286) / 10 + 1 = 31 vertical and
    // (770 - 20) / 10 + 1 = 76 horizontal.
    ASSERT_EQ(xs.size(), 31);
    EXPECT_EQ(xs.first(), 286);
    EXPECT_EQ(xs.last(), 586);
    ASSERT_EQ(ys.size(), 76);
    EXPECT_EQ(ys.first(), 770);
    EXPECT_EQ(ys.last(), 20);
}

TEST(CheckAlignmentGrid, OddSizesTruncateBeforeDividing)
{
    struct Case
    {
        const char *name;
        QSizeF frame;
        double x0, x1, top;
    };
    // The expected edges fit a grid that starts 20 left of the middle and spans whole fifties
    // inside a margin of 20. For 595.9 by 841.9, 595 halves to 297, so the left edge is 277; 575 -
    // 277 = 298 leaves 250, ending at 527; and 841 - 40 = 801 leaves 800, ending at 820.
    const QList<Case> cases{
        {"legal", {612, 1008}, 286, 586, 970},
        {"fractional", {595.9, 841.9}, 277, 527, 820},
        {"narrow", {120, 100}, 40, 90, 70},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const QList<TLMCheckAlignmentGridLine> lines = TLMCheckAlignmentGridLines(each.frame);
        ASSERT_FALSE(lines.isEmpty());
        // Relies on the order of the list. The first line gives the left edge and the top, the
        // last gives the right edge and the bottom, so these four values fix the whole outline.
        EXPECT_EQ(lines.first().line.x1(), each.x0);
        EXPECT_EQ(lines.first().line.y2(), each.top);
        EXPECT_EQ(lines.last().line.x2(), each.x1);
        EXPECT_EQ(lines.last().line.y1(), 20);
    }
}
