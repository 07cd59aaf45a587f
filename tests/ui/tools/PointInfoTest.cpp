// The point information tool: what a click picks and what it reports.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/objects/Tfreept.h"
#include "document/objects/Tsymbol.h"
#include "geodesy/points/window/PktDlg.h"
#include "ui/ModalDialog.h"
#include "geodesy/points/window/PointInfo.h"
#include "ui/picking/PickServices.h"
#include "support/ObjectsOf.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <vector>

using namespace paper;

namespace {

class PointInfoTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPickServices();
        ResetPointInfo();
        Cfg.ndigXY = 2;
        Cfg.jk = 1; // grads: the values print as they are
        Cfg.Strefa65 = 0;
        Start();
        form->ValidateObjects();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        ResetPickServices();
        ResetPointInfo();
        MainFormTest::TearDown();
    }
    static void AddQuietly(T_Node* node)
    {
        AddWithoutUndo(node);
    }
    static TPointInfoPick At(double X, double Y) { return {X, Y, 0, QString(), QString()}; }
    // The three numbers of the hint: distance, azimuth, angle.
    static std::vector<double> Numbers(const QString& Hint)
    {
        std::vector<double> out;
        for (const QString& part : Hint.split(QStringLiteral("  "))) {
            const int eq = part.indexOf(QLatin1String(" = "));
            out.push_back(eq < 0 ? NAN : part.mid(eq + 3).toDouble());
        }
        return out;
    }

    SeparatorGuard dot{QLatin1Char('.')};
};

} // namespace

TEST_F(PointInfoTest, DistanceAzimuthAndAngleFollowThePreviousPicks)
{
    // The first pick is measured from (0, 0).
    TPointInfoReport r = PointInfoReportFor(At(300, 400));
    EXPECT_TRUE(r.Hint.startsWith(QStringLiteral("Odległość = 500.00  Az = "))) << r.Hint.toStdString();
    std::vector<double> n = Numbers(r.Hint);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_NEAR(n[1], std::atan2(400.0, 300.0) * 200 / M_PI, 1e-4);
    // The same place again: distance 0.
    r = PointInfoReportFor(At(300, 400));
    EXPECT_TRUE(r.Hint.startsWith(QStringLiteral("Odległość = 0.00  Az = "))) << r.Hint.toStdString();

    // From (100, 0) east to (100, 100), seen from the origin: azimuth 100 g,
    // and the angle at (100, 0) clockwise from the origin's direction
    // (200 g) to the new pick's (100 g) is 300 g.
    ResetPointInfo();
    PointInfoReportFor(At(100, 0));
    r = PointInfoReportFor(At(100, 100));
    EXPECT_EQ(r.Hint, QStringLiteral("Odległość = 100.00  Az = 100.0000  Kąt = 300.0000"));
    // Degrees are written D.MMSS: from (0, 100) to (200, 200) the azimuth
    // is atan(1/2) = 26 deg 33' 54.18", and the angle at (0, 100) from the
    // origin (due west) clockwise to it 116 deg 33' 54.18".
    Cfg.jk = 0;
    ResetPointInfo();
    PointInfoReportFor(At(0, 100));
    r = PointInfoReportFor(At(200, 200));
    EXPECT_TRUE(r.Hint.endsWith(QStringLiteral("  Az = 26.3354  Kąt = 116.3354"))) << r.Hint.toStdString();
}

TEST_F(PointInfoTest, TheLabelNeedsAReferenceSystem)
{
    for (int setting : {0, 9}) {
        SCOPED_TRACE(setting);
        Cfg.Strefa65 = setting;
        EXPECT_TRUE(PointInfoReportFor(At(5801234.5, 6512345.67)).BLLabel.isEmpty());
    }
}

TEST_F(PointInfoTest, LatitudeAndLongitudeAgreeWithProj)
{
    if (!HaveProgram(QStringLiteral("cs2cs")) || !HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "cs2cs or python3 missing";
    struct P {
        double X, Y;
    };
    for (P p : {P{5801234.5, 6512345.67}, P{5550000.0, 6430000.0}, P{6050000.0, 6580500.25}}) {
        const QByteArray in = QByteArray::number(p.X, 'f', 3) + ' ' + QByteArray::number(p.Y, 'f', 3) + '\n';
        int rc = -1;
        const QByteArray geo = RunCommand(QStringLiteral("cs2cs"),
                                          {"-f", "%.12f", "EPSG:2177", "EPSG:4326"}, in, &rc);
        ASSERT_EQ(rc, 0);
        // Decimal degrees to D.MMSS.
        const QByteArray dmmss = RunCommand(
            QStringLiteral("python3"),
            {"-c", "import sys\n"
                   "def d(v):\n"
                   "    deg = int(v); r = (v - deg) * 60; m = int(r); s = (r - m) * 60\n"
                   "    return deg + m / 100 + s / 10000\n"
                   "b, l = map(float, sys.stdin.read().split()[:2])\n"
                   "print('%.9f %.9f' % (d(b), d(l)))\n"},
            geo, &rc);
        ASSERT_EQ(rc, 0);
        const QStringList want = QString::fromLatin1(dmmss).split(QLatin1Char(' '));
        ASSERT_EQ(want.size(), 2);
        Cfg.Strefa65 = 7;
        const QString label = PointInfoReportFor(At(p.X, p.Y)).BLLabel;
        const QStringList got = label.split(QLatin1Char(' '));
        ASSERT_EQ(got.size(), 6) << label.toStdString();
        EXPECT_EQ(got[0], "B");
        EXPECT_EQ(got[3], "L");
        EXPECT_EQ(got[2].section(QLatin1Char('.'), 1).size(), 6);
        EXPECT_NEAR(got[2].toDouble(), want[0].toDouble(), 1e-6) << label.toStdString();
        EXPECT_NEAR(got[5].toDouble(), want[1].toDouble(), 1e-6) << label.toStdString();
    }
}

TEST_F(PointInfoTest, WhatAClickPicks)
{
    // A line of three vertices, a free point and a symbol.
    T_Line* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
    const T_Real_Point pt = paper::At({500, 200});
    auto* point = new T_Free_Point(QStringLiteral("12"), pt.X, pt.Y, 101.25, QStringLiteral("K1"), 0, clBlack);
    AddQuietly(point);
    const T_Real_Point sy = paper::At({500, 400});
    auto* symbol = new T_Symbol(QStringLiteral("7"), sy.X, sy.Y, 0, 55.5, QStringLiteral("XYZ"), 0, clBlack);
    AddQuietly(symbol);
    form->ValidateObjects();

    TPointInfoPick p;
    // A vertex 3 pixels off gives its place, the line's origin added.
    ASSERT_TRUE(PointInfoPickAt(303, 98, true, p));
    EXPECT_DOUBLE_EQ(p.X, line->X + line->Vertices()[1].x);
    EXPECT_DOUBLE_EQ(p.Y, line->Y + line->Vertices()[1].y);
    EXPECT_TRUE(p.Number.isEmpty());
    // The free point and the symbol with their number, code and height.
    ASSERT_TRUE(PointInfoPickAt(500, 200, true, p));
    EXPECT_EQ(p.Number, "12");
    EXPECT_EQ(p.Code, "K1");
    EXPECT_DOUBLE_EQ(p.H, 101.25);
    EXPECT_DOUBLE_EQ(p.X, pt.X);
    ASSERT_TRUE(PointInfoPickAt(500, 400, true, p));
    EXPECT_EQ(p.Number, "7");
    EXPECT_EQ(p.Code, "XYZ");
    EXPECT_DOUBLE_EQ(p.H, 55.5);
    // Without the snap the clicked place counts; the point's number stays.
    const T_Real_Point off = paper::At({502, 201});
    ASSERT_TRUE(PointInfoPickAt(502, 201, false, p));
    EXPECT_EQ(p.Number, "12");
    EXPECT_DOUBLE_EQ(p.X, off.X);
    EXPECT_DOUBLE_EQ(p.Y, off.Y);
    // The middle of a segment, far from every vertex: with the snap on,
    // the snapped point or nothing.
    form->SnapBtn->SetDown(true);
    if (PointInfoPickAt(200, 100, true, p)) {
        bool onVertex = false;
        for (const T_Line_Point& v : line->Vertices())
            onVertex = onVertex || (p.X == line->X + v.x && p.Y == line->Y + v.y);
        EXPECT_TRUE(onVertex) << p.X << " " << p.Y;
    }
    // Empty paper far from everything: nothing.
    EXPECT_FALSE(PointInfoPickAt(700, 550, true, p));
}

TEST_F(PointInfoTest, StartingPressesTheSnapAndArmsTheClick)
{
    form->SnapBtn->SetDown(false);
    StartPointInfo();
    EXPECT_TRUE(form->SnapBtn->Down());
    EXPECT_EQ(ToolMode, tmClick);
}

TEST_F(PointInfoTest, AClickFillsThePointDialogAndTheToolStaysArmed)
{
    Cfg.Strefa65 = 7;
    Cfg.ndigH = 2;
    auto* point = new T_Free_Point(QStringLiteral("12"), 5801234.5, 6512345.67, 101.25, QStringLiteral("K1"), 0, clBlack);
    AddQuietly(point);
    ASSERT_TRUE(MapViewport->SetNewWindow(5801200, 6512300, 5801300, 6512400));
    form->ValidateObjects();
    const QPoint at(MapViewport->t2vy(point->Y), MapViewport->t2vx(point->X));

    struct Shown {
        QString number, x, y, h, code, bl, hint;
    };
    std::vector<Shown> shown;
    ModalDialogRunner() = [&](QDialog& d) {
        auto& p = dynamic_cast<TPktDlg&>(d);
        shown.push_back({p.NumberEd->text(), p.XEd->text(), p.YEd->text(), p.HeightEd->text(),
                         p.CodeEd->currentText(), p.BLLabel->text(), form->HintPanel->text()});
        return int(QDialog::Rejected);
    };
    StartPointInfo();
    TPaper* paperWidget = form->Paper;
    Press(paperWidget, at);
    Release(paperWidget, at);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].number, "12");
    EXPECT_EQ(shown[0].x, "5801234.50");
    EXPECT_EQ(shown[0].y, "6512345.67");
    EXPECT_EQ(shown[0].h, "101.25");
    EXPECT_EQ(shown[0].code, "K1");
    EXPECT_TRUE(shown[0].bl.startsWith(QStringLiteral("B = 52."))) << shown[0].bl.toStdString();
    EXPECT_TRUE(shown[0].hint.startsWith(QStringLiteral("Odległość = "))) << shown[0].hint.toStdString();
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij w punkt, symbol lub wierzchołek linii"));
    EXPECT_EQ(ToolMode, tmClick);

    // The right button does nothing; empty paper with the snap on neither.
    Press(paperWidget, at, Qt::RightButton);
    Release(paperWidget, at, Qt::RightButton);
    Press(paperWidget, at + QPoint(150, 150));
    Release(paperWidget, at + QPoint(150, 150));
    EXPECT_EQ(shown.size(), 1u);
    // The same point again: distance 0, the tool still armed.
    Press(paperWidget, at);
    Release(paperWidget, at);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].hint.startsWith(QStringLiteral("Odległość = 0.00  Az = "))) << shown[1].hint.toStdString();
    ModalDialogRunner() = nullptr;
}
