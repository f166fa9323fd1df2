// The image pop-up button: its selection rules, when its menu opens, and where it draws the image,
// the bevel and the arrow.

#include "widgets/images/ZARNImageViewPopUpButton.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the pop-up button from three sides: which item is selected, what opens the menu, and
// which pixels are drawn. Each test works on a 60 × 40 well inside a shown, active window, and the
// pointer coordinates, fitted rectangles and probed pixels all follow from that size. Selection is
// read both from the button and from the check marks of its menu's actions, because the two can
// differ. The window is the well's parent and deletes it, so a fixture needs no cleanup of its
// own.
struct WellFixture
{
    QWidget window;
    ZARNImageViewPopUpButton *well = new ZARNImageViewPopUpButton(&window);

    WellFixture()
    {
        well->setObjectName(QStringLiteral("iconWell"));
        well->setAccessibleName(QStringLiteral("Icon"));
        window.setGeometry(100, 100, 200, 100);
        well->setGeometry(20, 20, 60, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        well->setFocus();
    }
    QList<bool> checks() const
    {
        QList<bool> states;
        for (const QAction *item : well->menu()->actions())
            states << item->isChecked();
        return states;
    }
};

} // namespace

TEST(ZARNImageViewPopUpButton, SelectionFollowsTheMenu)
{
    WellFixture f;
    EXPECT_EQ(f.well->selectedItemIndex(), -1);
    // The well is 60 × 40, so the preferred size is 20 less each way.
    EXPECT_EQ(f.well->preferredImageSize(), QSizeF(40, 20));
    QAction *cash = f.well->addItemWithTitle(QStringLiteral("Cash"));
    QAction *bank = f.well->addItemWithTitle(QStringLiteral("Bank"));
    // The tag 7 differs from the item's index 1, so a lookup that mistook one for the other would
    // be caught.
    ZARNNSMenuAdditions::setTag(bank, 7);
    EXPECT_EQ(f.well->selectedItem(), cash) << "the first item added is selected, the next ones are not";
    EXPECT_EQ(f.checks(), QList<bool>({true, false}));

    f.well->selectItemWithTag(7);
    EXPECT_EQ(f.well->selectedItemIndex(), 1);
    EXPECT_EQ(f.checks(), QList<bool>({false, true}));

    QAction stranger(QStringLiteral("Elsewhere"));
    // Bank was checked before this call. The selection falls back to Cash, Bank loses its mark and
    // Cash gets none, so afterwards the check marks no longer tell which item is selected.
    f.well->selectItem(&stranger);
    EXPECT_EQ(f.well->selectedItem(), cash) << "an item not in the menu selects the first";
    EXPECT_EQ(f.checks(), QList<bool>({false, false})) << "without checking it";

    f.well->selectItemAtIndex(5);
    EXPECT_EQ(f.well->selectedItem(), cash);
    EXPECT_EQ(f.well->lastItem(), bank);

    f.well->removeAllItems();
    EXPECT_EQ(f.well->selectedItemIndex(), -1);
    EXPECT_EQ(f.well->selectedItem(), nullptr);
    EXPECT_EQ(f.well->lastItem(), nullptr);
    f.well->selectItem(nullptr);
    EXPECT_EQ(f.well->selectedItem(), nullptr) << "an empty menu selects nothing";

    // Adding null to the emptied menu must leave it usable: the item inserted next is still the
    // one selected.
    f.well->addItem(nullptr);
    QAction *inserted = new QAction(QStringLiteral("Card"), f.well);
    f.well->insertItem(inserted, 0);
    EXPECT_EQ(f.well->selectedItem(), inserted);
}

TEST(ZARNImageViewPopUpButton, ClicksAndKeysOpenTheMenuOnlyWhenEnabledWithItems)
{
    struct Case
    {
        const char *name;
        bool enabled;
        bool withItems;
        bool opens;
    };
    for (const Case &c : {Case{"enabled", true, true, true}, Case{"disabled", false, true, false},
                          Case{"empty", true, false, false}}) {
        for (const bool byKey : {false, true}) {
            // A new fixture for each combination keeps an open menu or a selection from reaching
            // the next one.
            WellFixture f;
            if (c.withItems) {
                f.well->addItemWithTitle(QStringLiteral("Cash"));
                f.well->addItemWithTitle(QStringLiteral("Bank"));
                // With the second item selected, the menu has to be shifted up by the first row to
                // bring that item over the well, so a menu merely aligned by its top would fail
                // the position check.
                f.well->selectItemAtIndex(1);
            }
            f.well->setEnabled(c.enabled);
            if (byKey)
                QTest::keyClick(f.well, Qt::Key_Space);
            else
                QTest::mouseClick(f.well, Qt::LeftButton, {}, QPoint(30, 20));
            EXPECT_EQ(f.well->menu()->isVisible(), c.opens)
                << c.name << (byKey ? " by Space" : " by a click");
            if (c.opens) {
                const QRect item = f.well->menu()->actionGeometry(f.well->selectedItem());
                EXPECT_EQ(f.well->menu()->mapToGlobal(item.topLeft()), f.well->mapToGlobal(QPoint(0, 0)))
                    << "the selected item over the well";
            }
            f.well->menu()->close();
            EXPECT_EQ(f.well->selectedItemIndex(), c.withItems ? 1 : -1) << "opening selects nothing";
        }
    }
}

TEST(ZARNImageViewPopUpButton, DrawsTheFittedImageTheBevelAndTheArrow)
{
    WellFixture f;
    struct Case
    {
        QSize image;
        // 80 × 20 is scaled by min(40/80, 20/20) = 0.5 to 40 × 10, at ((60 - 40)/2, (40 - 10)/2) =
        // (10, 15). 10 × 10 is enlarged by 2 to 20 × 20, at (20, 10).
        QRectF drawn;
    };
    // In a 60 × 40 well: fitted into 40 × 20, centred, origin on whole points.
    for (const Case &c : {Case{{80, 20}, {10, 15, 40, 10}}, Case{{10, 10}, {20, 10, 20, 20}},
                          Case{{30, 15}, {10, 10, 40, 20}}}) {
        QImage image(c.image, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        f.well->setImage(image);
        EXPECT_EQ(f.well->imageRect(), c.drawn) << c.image.width() << "x" << c.image.height();
    }
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    f.well->setImage(image);
    const QImage picture = f.well->grab().toImage();
    // The enlarged copy is written only if the variable is set; the checks below read the unscaled
    // picture.
    if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty())
        picture.scaled(picture.size() * 4).save(QString::fromLocal8Bit(folder) + "/imagepopup.png");
    const auto grey = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
    // The 10 × 10 image covers x 20 to 39 and y 10 to 29, so (30, 20) lies inside it and (10, 5)
    // outside.
    EXPECT_EQ(picture.pixel(30, 20), qRgb(255, 0, 0)) << "the image";
    EXPECT_EQ(picture.pixel(10, 5), qRgb(255, 255, 255)) << "the white background";
    EXPECT_EQ(grey(30, 0), 124) << "the dark top line";
    EXPECT_EQ(grey(30, 1), 195);
    EXPECT_EQ(grey(0, 20), 195) << "the left side";
    EXPECT_EQ(grey(1, 20), 240);
    // Column 58 mirrors column 1 in a well 60 wide, so both inner side lines must have the same
    // grey.
    EXPECT_EQ(grey(58, 20), 240);
    EXPECT_EQ(grey(30, 39), 221) << "the pale bottom line";
    EXPECT_LT(grey(53, 33), 128) << "the arrow in the lower right corner";
}
