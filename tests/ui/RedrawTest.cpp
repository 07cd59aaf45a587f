// Selecting, deselecting, deleting and taking back draw only what they
// touch, yet the picture must stay the one a full redraw gives: no digits
// lost under an erased neighbour, no tinted edges of erased text, no ghosts.
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "ui/tools/Pointer.h"
#include "ui/picking/PickServices.h"

#include <QFile>
#include <QTest>

using namespace paper;

namespace {

class RedrawTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPointer();
    }
    void Open()
    {
        StartOnSampleMap(QSize(900, 700));
        form->activateWindow();
        QApplication::processEvents();
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(form.get());
        ASSERT_GT(MapObjects->Count(), 30);
        // Close enough that point numbers and labels sit on their lines.
        MapViewport->Zoom(0.5);
        form->ValidateObjects();
    }
    // The picture now, and the picture a full redraw gives in its place
    // (the redraw stays: it equals the picture when the step was clean).
    void ExpectFullRedraw(const char* step)
    {
        const QImage now = form->Paper->Picture.copy();
        form->ValidateObjects();
        const QImage fresh = form->Paper->Picture.copy();
        ASSERT_EQ(now.size(), fresh.size());
        int differ = 0;
        QRect where;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != fresh.pixel(x, y)) {
                    ++differ;
                    where = where.united(QRect(x, y, 1, 1));
                }
        EXPECT_EQ(differ, 0) << step << ": " << differ << " pixels differ in " << where.x() << "," << where.y()
                             << " " << where.width() << "x" << where.height();
    }
    // A pixel of the picture with no object under it.
    QPoint Beside() const
    {
        for (int y = 4; y < form->Paper->height(); y += 7)
            for (int x = 4; x < form->Paper->width(); x += 7)
                if (FindClickedObject(x, y) < 0)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
    void Click(QPoint p)
    {
        Press(form->Paper, p);
        clock.Advance(0.05);
        Release(form->Paper, p);
    }
    Clock clock;
};

} // namespace

TEST_F(RedrawTest, RedrawSelectDeselectDeleteUndoEqualFullRedraw)
{
    Open();
    const QImage start = form->Paper->Picture.copy();
    const int count = MapObjects->Count();

    form->SelectAllMnItemClick();
    ExpectFullRedraw("select all");

    const QPoint beside = Beside();
    ASSERT_GE(beside.x(), 0);
    Click(beside);
    for (T_Node* n : *MapObjects)
        ASSERT_FALSE(n->Selected);
    ExpectFullRedraw("click beside");
    EXPECT_EQ(form->Paper->Picture, start);

    form->SelectAllMnItemClick();
    form->DeleteBtnClick();
    ExpectFullRedraw("delete");
    // Only the objects of the hidden layer are left.
    EXPECT_LT(MapObjects->Count(), count);
    for (T_Node* n : *MapObjects)
        EXPECT_FALSE(n->Showed());

    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), count);
    ExpectFullRedraw("undo");

    // The objects come back selected; a click beside drops them.
    Click(beside);
    ExpectFullRedraw("deselect after undo");
    EXPECT_EQ(form->Paper->Picture, start);

    // The keys do the same.
    QTest::keyClick(form->Paper, Qt::Key_A, Qt::ControlModifier);
    ExpectFullRedraw("Ctrl+A");
    QTest::keyClick(form->Paper, Qt::Key_Delete);
    ExpectFullRedraw("Delete");
    EXPECT_LT(MapObjects->Count(), count);
    QTest::keyClick(form->Paper, Qt::Key_Z, Qt::ControlModifier);
    ExpectFullRedraw("Ctrl+Z");
    EXPECT_EQ(MapObjects->Count(), count);
}
