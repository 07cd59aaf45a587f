// The pick services snap through the object list with the main window's
// real snap buttons.
#include "ui/picking/PickFixture.h"

#include "document/objects/Tfreept.h"

#include <QLabel>
#include <vector>

using namespace paper;

namespace {

using SnapPickTest = PickServicesTest;

} // namespace

TEST_F(SnapPickTest, PointPickSnapsToAFreePointWhenSnapIsDown)
{
    Begin();
    const T_Real_Point at = At({200, 150});
    auto* fp = new T_Free_Point(QStringLiteral("P7"), at.X + 0.01, at.Y - 0.01, 81.25, QString(), 0, clBlack);
    MapObjects->Add(fp);
    form->ValidateObjects();

    std::vector<T_Real_Point> got;
    StartPickPoint([&](double x, double y) { got.push_back({x, y, 0}); }, true);
    TPaper* p = form->Paper;

    // No snap button: the click as it is.
    Press(p, {202, 152});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].X, At({202, 152}).X);

    form->SnapBtn->SetDown(true);
    Press(p, {202, 152});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[1].X, fp->X);
    EXPECT_DOUBLE_EQ(got[1].Y, fp->Y);
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral("Nr: P7"));

    // Nothing near: the click is refused and the panel cleared.
    Press(p, {300, 300});
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(form->ZoomPanel->text().isEmpty());
    form->SnapBtn->SetDown(false);
}
