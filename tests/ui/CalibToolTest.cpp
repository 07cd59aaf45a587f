// Raster calibration on the drawing surface: the clicks of tool mode 17,
// the marks, the error list "Błędy transformacji" with its report, the
// panel, and the approximate calibration.
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "platform/AppPaths.h"
#include "platform/Cp1250.h"
#include "platform/Launcher.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/calib/window/Calibdlg.h"
#include "raster/calib/window/Kalib_dlg.h"
#include "raster/calib/window/MCalib.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <deque>

namespace {

// Plays a user calibrating a raster: clicks go to the drawing surface, and each modal dialog is
// answered by the next function in a queue filled beforehand. The calibration state lives in
// globals (CalibTab, CalibCount, CalibRaster and the flags), so it is reset both before and after
// a test. A test must queue its answers in the order the dialogs open, before the step that opens
// them.
class CalibToolTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        RegisterRasterMaker();
        ResetCalibration();
        // Runs in place of a real modal loop, so no test waits for a user. A dialog without a
        // queued answer fails the test and returns 0, which is QDialog::Rejected.
        ModalDialogRunner() = [this](QDialog& d) {
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                return 0;
            }
            // The answer is taken off the queue before it runs, so a dialog opened from inside it
            // gets the next answer and not the same one.
            auto answer = std::move(answers.front());
            answers.pop_front();
            return answer(d);
        };
        SetProgramLauncher(&launcher);
    }

    void TearDown() override
    {
        // The launcher and the runner both point into this fixture, so they are unhooked before it
        // is destroyed.
        SetProgramLauncher(nullptr);
        ModalDialogRunner() = nullptr;
        // An answer left over means that a dialog the test counted on did not open.
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs not shown";
        ResetCalibration();
        MainFormTest::TearDown();
    }

    // A raster whose corner is under pixel (100, 80), 200 x 150 pixels of
    // the surface.
    T_BitMap* AddRaster()
    {
        // Map X grows up the surface and Y to the right, so a is the upper left corner. Height is
        // a.X - b.X and width b.Y - a.Y, both positive. With 40 x 30 picture pixels over 200 x 150
        // surface pixels, each covers 5 x 5.
        const T_Real_Point a = paper::At(QPoint(100, 80)), b = paper::At(QPoint(300, 230));
        auto* picture = new TBitmap;
        EXPECT_TRUE(picture->Create(40, 30, 8));
        auto* r = new T_BitMap(a.X, a.Y, a.X - b.X, b.Y - a.Y, picture, 0, 0xffffff);
        MapObjects->Add(r);
        form->ValidateObjects();
        return r;
    }

    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        paper::Press(form->Paper, p, b);
        paper::Release(form->Paper, p, b);
    }

    void Values(const QString& A, const QString& B, bool Ok = true)
    {
        // Captures by copy, because the function runs only after Values has returned, when the
        // dialog opens. The same holds for ErrorList.
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TGetTwoStringsDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the two-value dialog, got " << d.windowTitle().toStdString();
                return 0;
            }
            dlg->Edit1->setText(A);
            dlg->Edit2->setText(B);
            (Ok ? dlg->OkBtn : dlg->CancelBtn)->click();
            return dlg->result();
        });
    }

    // The error list: Act plays the user's part, then OK (or Cancel).
    void ErrorList(std::function<void(TCalibListDlg&)> Act, bool Ok = true)
    {
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TCalibListDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the error list, got " << d.windowTitle().toStdString();
                return 0;
            }
            if (Act)
                Act(*dlg);
            (Ok ? dlg->OKBtn : dlg->CancelBtn)->click();
            return dlg->result();
        });
    }

    static QStringList TypeNames(TCalibListDlg& d)
    {
        QStringList names;
        for (QRadioButton* b : d.TypeButtons())
            names << b->text();
        return names;
    }

    static void Pair(int i, double xp, double yp, double xw, double yw, bool off = false)
    {
        // Writes straight into the global table, clearing the entry first so nothing of an earlier
        // pair survives. (xp, yp) is the raster point and (xw, yw) the true one. CalibCount is not
        // touched: the caller sets it or passes the count itself.
        TTransformEl& e = CalibTab[std::size_t(i)];
        e = TTransformEl{};
        e.xp = xp;
        e.yp = yp;
        e.xw = xw;
        e.yw = yw;
        e.excluded = off;
    }

    // Used from the front, one for each dialog.
    std::deque<std::function<int(QDialog&)>> answers;
    RecordingLauncher launcher;
};

} // namespace

TEST_F(CalibToolTest, MenusArmTheToolAndShowThePanel)
{
    form->MenuItem(QStringLiteral("HelmertazrcznympotaniemXY1"))->trigger();
    EXPECT_EQ(ToolMode, 17);
    EXPECT_TRUE(CalibTypedXY);
    EXPECT_TRUE(KalibPanel().isVisible());
    EXPECT_EQ(CalibSubMode, 0);
    form->MenuItem(QStringLiteral("Helmerta1"))->trigger();
    EXPECT_FALSE(CalibTypedXY);
    form->MenuItem(QStringLiteral("Pobraniepunktw1"))->trigger();
    EXPECT_EQ(CalibSubMode, 2);
    EXPECT_EQ(ToolMode, 17);
    // The end button is the way out: with no raster it finishes nothing,
    // returns to the pointer and hides the panel.
    KalibPanel().EndBtn->click();
    EXPECT_EQ(ToolMode, 0);
    EXPECT_FALSE(KalibPanel().isVisible());
    // Continuing arms the tool again with the sub-mode it had before the end button, 2 here, where
    // a fresh start from the Helmert menu gives 0.
    form->MenuItem(QStringLiteral("ContinueCalibMN"))->trigger();
    EXPECT_EQ(ToolMode, 17);
    EXPECT_EQ(CalibSubMode, 2);
    form->MenuItem(QStringLiteral("Kontynuujkalibracj1"))->trigger();
    EXPECT_EQ(ToolMode, 17);
}

TEST_F(CalibToolTest, SubModeZeroAlternatesRasterAndTruePoints)
{
    T_BitMap* raster = AddRaster();
    form->MenuItem(QStringLiteral("Helmerta1"))->trigger();
    // Beside the raster: refused, nothing changes.
    prompt.ExpectMessage(QStringLiteral("Kliknij w raster !"));
    // Pixel (400, 300) lies outside the raster, which ends at (300, 230).
    Click(QPoint(400, 300));
    EXPECT_FALSE(CalibRasterPicked);

    Click(QPoint(150, 100));
    EXPECT_TRUE(CalibRasterPicked);
    EXPECT_EQ(CalibRaster, raster);
    EXPECT_TRUE(raster->Selected);
    // A pair counts only when its true point is in. The raster point already stands in entry 0
    // while the count is still 0.
    EXPECT_EQ(CalibCount, 0);
    EXPECT_DOUBLE_EQ(CalibTab[0].xp, paper::At(QPoint(150, 100)).X);
    // A right click stores nothing.
    Click(QPoint(500, 400), Qt::RightButton);
    EXPECT_EQ(CalibCount, 0);
    // The true point: grid crossings lie every Scale x GridStep / 100 m; a
    // click within 4 pixels of one takes it exactly.
    Cfg.GridStep = 10;
    const double d = MapViewport->Scale * Cfg.GridStep / 100;
    // Takes the grid crossing nearest the middle of the view, so that the clicks around it stay on
    // the surface.
    const double gx = std::round((MapViewport->minx + MapViewport->maxx) / 2 / d) * d;
    const double gy = std::round((MapViewport->miny + MapViewport->maxy) / 2 / d) * d;
    // Map Y gives the horizontal pixel and map X the vertical one, hence the swapped order.
    const QPoint cross(MapViewport->t2vy(gy), MapViewport->t2vx(gx));
    const int half = (MapViewport->t2vy(gy + d) - MapViewport->t2vy(gy)) / 2;
    // Half a grid cell must be well over the 4 pixel catch, or the free click further down could
    // land on a crossing.
    ASSERT_GT(half, 20);
    // Three pixels off on both axes, yet the exact gx and gy are expected in the table.
    Click(cross + QPoint(3, -3));
    EXPECT_EQ(CalibCount, 1);
    EXPECT_DOUBLE_EQ(CalibTab[0].xw, gx);
    EXPECT_DOUBLE_EQ(CalibTab[0].yw, gy);
    EXPECT_TRUE(CalibAwaitRaster);
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("2 punkt dostosowania - kliknij w mapę"));

    // The next raster point must hit the raster.
    prompt.ExpectMessage(QStringLiteral("Kliknij w raster !"));
    Click(QPoint(600, 500));
    EXPECT_TRUE(CalibAwaitRaster);
    Click(QPoint(250, 200));
    EXPECT_FALSE(CalibAwaitRaster);
    EXPECT_EQ(CalibCount, 1);
    // Far from any crossing the click itself is the true point.
    const QPoint free = cross + QPoint(cross.x() > form->Paper->width() / 2 ? -half : half, 17);
    Click(free);
    EXPECT_EQ(CalibCount, 2);
    EXPECT_DOUBLE_EQ(CalibTab[1].xw, paper::At(free).X);

    // The marks after a redraw: a red x at each raster point, a red + at
    // each true point.
    form->ValidateObjects();
    const QImage& pic = form->Paper->Picture;
    // Pixel places are worked out from the stored pair and not from the clicks, so the marks are
    // checked against what the table holds.
    const QPoint rp(MapViewport->t2vy(CalibTab[1].yp), MapViewport->t2vx(CalibTab[1].xp));
    const QPoint tp(MapViewport->t2vy(CalibTab[1].yw), MapViewport->t2vx(CalibTab[1].xw));
    // A diagonal offset falls on an arm of the x, while the + is probed along its horizontal and
    // vertical arms. The mask drops the alpha byte, leaving plain red.
    EXPECT_EQ(pic.pixel(rp + QPoint(4, 4)) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(pic.pixel(tp + QPoint(4, 0)) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(pic.pixel(tp + QPoint(0, -4)) & 0xffffffu, 0xff0000u);
}

TEST_F(CalibToolTest, TypedTruePointsAndACancelledPair)
{
    AddRaster();
    form->MenuItem(QStringLiteral("HelmertazrcznympotaniemXY1"))->trigger();
    // With typed coordinates a single click makes a whole pair: the click gives the raster point
    // and the dialog the true one, so the count goes up at once.
    Values(QStringLiteral("5000.5"), QStringLiteral("3000.25"));
    Click(QPoint(150, 100));
    EXPECT_EQ(CalibCount, 1);
    EXPECT_DOUBLE_EQ(CalibTab[0].xw, 5000.5);
    EXPECT_DOUBLE_EQ(CalibTab[0].yw, 3000.25);
    Values(QString(), QString(), false);
    Click(QPoint(200, 150));
    // Cancelling drops the raster point too; the count stays at 1 and the next click starts the
    // pair over.
    EXPECT_EQ(CalibCount, 1);
    // Not a number: said, and the pair is not stored.
    Values(QStringLiteral("abc"), QStringLiteral("1"));
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    Click(QPoint(200, 150));
    EXPECT_EQ(CalibCount, 1);
}

TEST_F(CalibToolTest, TheTableRefusesTheThousandAndTwentyFifthPair)
{
    form->MenuItem(QStringLiteral("Pobraniepunktw1"))->trigger();
    CalibSubMode = 4;
    // Only the count is set to the limit, since the refusal depends on it and not on what the
    // entries hold.
    CalibCount = TransformTabSize;
    CalibAwaitRaster = true;
    prompt.ExpectMessage(QStringLiteral("Tabela punktów kalibracji jest pełna"));
    Click(QPoint(200, 200));
    EXPECT_EQ(CalibCount, TransformTabSize);
    // Still waiting for a raster point shows that the refused click did not leave half a pair
    // behind.
    EXPECT_TRUE(CalibAwaitRaster);
}

TEST_F(CalibToolTest, PointPairsOfSubModeFour)
{
    form->MenuItem(QStringLiteral("Pobraniepunktw1"))->trigger();
    CalibSubMode = 4;
    CalibAwaitRaster = true;
    // No raster is on the map, and the click is taken all the same: this sub-mode pairs two plain
    // map points, the first going to xp and yp, the second to xw and yw.
    Click(QPoint(200, 200));
    EXPECT_EQ(CalibCount, 0);
    EXPECT_FALSE(CalibAwaitRaster);
    Click(QPoint(220, 210));
    EXPECT_EQ(CalibCount, 1);
    // The tolerance is one pixel expressed in map units.
    EXPECT_NEAR(CalibTab[0].xp, paper::At(QPoint(200, 200)).X, MapViewport->v2t(1));
    EXPECT_NEAR(CalibTab[0].yw, paper::At(QPoint(220, 210)).Y, MapViewport->v2t(1));
}

TEST_F(CalibToolTest, ARasterThatLeftTheMapIsNeverUsed)
{
    T_BitMap* raster = AddRaster();
    form->MenuItem(QStringLiteral("Helmerta1"))->trigger();
    Click(QPoint(150, 100));
    Click(QPoint(400, 300));
    ASSERT_EQ(CalibCount, 1);
    // Removing takes the raster off the list without freeing it, so the test deletes it.
    // CalibRaster still holds the old address until the next menu command checks it.
    MapObjects->Remove(raster);
    delete raster;
    form->MenuItem(QStringLiteral("ContinueCalibMN"))->trigger();
    EXPECT_EQ(CalibRaster, nullptr);
    // The pairs go with the raster, since their raster points mean nothing without it.
    EXPECT_EQ(CalibCount, 0);
    EXPECT_FALSE(CalibRasterPicked);
    // Finishing asks nothing and moves nothing.
    KalibPanel().EndBtn->click();

    // A map-point collection forgets an earlier calibration's raster.
    T_BitMap* other = AddRaster();
    form->MenuItem(QStringLiteral("Helmerta1"))->trigger();
    Click(QPoint(150, 100));
    EXPECT_EQ(CalibRaster, other);
    form->MenuItem(QStringLiteral("Pobraniepunktw1"))->trigger();
    EXPECT_EQ(CalibRaster, nullptr);
}

TEST_F(CalibToolTest, ErrorListOffersTheTypesTheCountAllows)
{
    TTransformRec rec;
    int type = -1;
    // Type and safe start at values the dialog should not return, -1 and true, so the checks after
    // the call prove that both were written.
    bool safe = true;
    // Two pairs: only "Helmerta", with 0.00.
    Pair(0, 0, 0, 10, 10);
    // Both pairs are the same shift by (10, 10), which a Helmert fit meets exactly.
    Pair(1, 0, 100, 10, 110);
    ErrorList([](TCalibListDlg& d) {
        EXPECT_EQ(TypeNames(d), QStringList{QStringLiteral("Helmerta")});
        EXPECT_EQ(d.Blad->text(), QStringLiteral("0.00"));
        EXPECT_EQ(d.List->count(), 2);
        EXPECT_TRUE(d.FastRB->isChecked());
    });
    EXPECT_TRUE(ShowCalibrationErrors(CalibTab, 2, rec, 0, 0, type, safe));
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(safe);

    // Three pairs, one switched off: "Afiniczna" is offered; its fit of two
    // points is degenerate. Far from each other, the affine choice warns.
    Pair(2, 50, 50, 80, 50, true);
    // The warning appears when the affine button is clicked, so its expectation is set inside the
    // answer, just before that click.
    ErrorList([this](TCalibListDlg& d) {
        EXPECT_EQ(TypeNames(d), (QStringList{QStringLiteral("Helmerta"), QStringLiteral("Afiniczna")}));
        EXPECT_TRUE(d.List->item(2)->text().endsWith(QLatin1String(" *")));
        prompt.ExpectMessage(QStringLiteral("Dla transformacji afinicznej raster musi być już zgrubnie wpasowany"));
        d.TypeButtons()[1]->click();
        EXPECT_FALSE(d.SafeBMP->isVisible());
    });
    // The count passed includes the switched-off pair: the choice of types follows the 3 entries,
    // while the fit uses only 2.
    EXPECT_TRUE(ShowCalibrationErrors(CalibTab, 3, rec, 0, 0, type, safe));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(rec.a1, 0);

    // Cancel gives false.
    ErrorList({}, false);
    EXPECT_FALSE(ShowCalibrationErrors(CalibTab, 3, rec, 0, 0, type, safe));
    // A fit that cannot be made is said before any dialog.
    prompt.ExpectMessage(QStringLiteral("Transformacja niewykonalna"));
    // No answer is queued, so opening the dialog here would fail the test as well.
    EXPECT_FALSE(ShowCalibrationErrors(CalibTab, 1, rec, 0, 0, type, safe));
}

TEST_F(CalibToolTest, SwitchingActsOnTheSortedLine)
{
    // Four pairs of a shift by (10, 10) with errors 0.3, 0, 0.1, 0.
    Pair(0, 0, 0, 10.3, 10);
    Pair(1, 0, 100, 10, 110);
    Pair(2, 100, 0, 110, 10.1);
    Pair(3, 100, 100, 110, 110);
    TTransformRec rec;
    int type = 0;
    bool safe = false;
    ErrorList([](TCalibListDlg& d) {
        // Sorting reorders the dialog's own table along with the list, so a row number is also an
        // index into tabPkt. The pair with 10.3 moves from entry 0 to entry 3.
        d.PosortujMn->trigger();
        EXPECT_TRUE(d.PosortujMn->isChecked());
        // The worst pair comes last.
        const QString last = d.List->item(3)->text();
        EXPECT_TRUE(last.startsWith(QLatin1String("4  ["))) << last.toStdString();
        EXPECT_NEAR(d.tabPkt[3].xw, 10.3, 1e-12);
        d.List->setCurrentRow(3);
        d.BitBtn1->click();
        EXPECT_TRUE(d.tabPkt[std::size_t(d.tabCtr - 1)].excluded || d.List->item(3)->text().endsWith(" *"));
        // The three good pairs fit exactly.
        EXPECT_NEAR(d.GBres.mhelm, 0.05, 0.05);
        // Switching a pair off changes the errors and may move the lines again, so the pair is
        // looked for by its xw of 10.3 and not by its row.
        int off = 0;
        for (int i = 0; i < d.tabCtr; ++i)
            if (d.tabPkt[std::size_t(i)].excluded) {
                ++off;
                EXPECT_NEAR(d.tabPkt[std::size_t(i)].xw, 10.3, 1e-12);
            }
        EXPECT_EQ(off, 1);
        d.PosortujMn->trigger();
    });
    // rec.xt is the mean of the xw values still in use: 230 / 3, about 76.67. With the
    // switched-off pair it would be 240.3 / 4, about 60.08, so the check tells the two apart.
    EXPECT_TRUE(ShowCalibrationErrors(CalibTab, 4, rec, 0, 0, type, safe));
    // The fit returned leaves the switched-off pair out.
    EXPECT_NEAR(rec.xt, (10 + 110 + 110) / 3.0, 1e-9);
}

TEST_F(CalibToolTest, TheReportAndItsViewer)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The working folder is moved to an empty one so that a report written there by mistake would
    // be found at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Pair(0, 0, 0, 10.2, 10);
    Pair(1, 0, 100, 10, 110);
    Pair(2, 100, 0, 110, 10);
    TTransformRec rec;
    int type = 0;
    bool safe = false;
    // A map not saved yet has no folder: the report goes to the user's
    // data folder, not to the working folder.
    const QString report = QDir(AppPaths::UserDataDir()).filePath(QStringLiteral("raport.txt"));
    const auto read = [&] {
        QFile f(report);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return cp1250::decode(f.readAll()).split(QStringLiteral("\r\n"));
    };
    QStringList helmert, affine;
    ErrorList([&](TCalibListDlg& d) {
        // Both reports go to the same file, so each is read straight after its button, before the
        // next one replaces it.
        d.BitBtn2->click();
        helmert = read();
        d.TypeButtons()[1]->click();
        d.BitBtn2->click();
        affine = read();
    });
    EXPECT_TRUE(ShowCalibrationErrors(CalibTab, 3, rec, 0, 0, type, safe));
    // Leaves the temporary folder before its object removes it.
    QDir::setCurrent(before);
    ASSERT_GE(helmert.size(), 10);
    EXPECT_EQ(helmert[0], QStringLiteral("Raport z kalibracji rastra w programie Tervanda"));
    EXPECT_EQ(helmert[1], QString());
    EXPECT_TRUE(helmert[2].startsWith(QStringLiteral("Błąd kalibracji= 0.")));
    EXPECT_TRUE(helmert[3].startsWith(QStringLiteral("Współczynniki kalibracji: Obrót=")));
    EXPECT_TRUE(helmert[3].contains(QStringLiteral("g Współczynnik przeskalowania=")));
    EXPECT_EQ(helmert[5], QStringLiteral("Lista punktów kalibracji:"));
    EXPECT_EQ(helmert[6], QStringLiteral("Nr  [Błąd]    mx   my        X,         Y"));
    EXPECT_TRUE(helmert[7].startsWith(QStringLiteral("1  [")));
    EXPECT_TRUE(helmert[7].endsWith(QStringLiteral("     10.20,     10.00")));
    // The affine report has no coefficient line.
    EXPECT_TRUE(affine[3].isEmpty());
    // The list heading stands one line higher than in the Helmert report, at index 4 and not 5.
    EXPECT_EQ(affine[4], QStringLiteral("Lista punktów kalibracji:"));
    // Each press of the report button asks the launcher once, with the report's path as the only
    // argument.
    ASSERT_EQ(launcher.Requests.size(), 2);
    for (const auto& r : launcher.Requests)
        EXPECT_EQ(r.Arguments, QStringList{report});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("raport.txt"))));
}

TEST_F(CalibToolTest, FinishingAHelmertWithoutRotationChangesOnlySizeAndPlace)
{
    T_BitMap* raster = AddRaster();
    // Kept to show that the picture itself is untouched: without rotation only the object's size
    // and place need to change.
    const QByteArray bytes = raster->Bitmap()->SaveToBytes();
    const double x = raster->X, y = raster->Y, w = raster->Wys, s = raster->Szer;
    // Pairs of a pure doubling about the corner and a shift.
    form->MenuItem(QStringLiteral("Helmerta1"))->trigger();
    // The click is there to choose the raster; the raster point it stores is overwritten by the
    // pairs below.
    Click(QPoint(150, 100));
    ASSERT_EQ(CalibRaster, raster);
    Pair(0, x, y, x + 5, y + 7);
    // The raster points lie 10 apart and the true ones 20 (x + 5 to x - 15, and y + 7 to y + 27),
    // which gives a scale of 2. The corner itself moves by (5, 7).
    Pair(1, x - 10, y, x - 15, y + 7);
    Pair(2, x, y + 10, x + 5, y + 27);
    CalibCount = 3;
    // Cleared here so that the flag found set later can only come from finishing the calibration.
    MapModified = false;
    ErrorList({});
    KalibPanel().EndBtn->click();
    EXPECT_NEAR(raster->Wys, 2 * w, 1e-9);
    EXPECT_NEAR(raster->Szer, 2 * s, 1e-9);
    EXPECT_NEAR(raster->X, x + 5, 1e-9);
    EXPECT_NEAR(raster->Y, y + 7, 1e-9);
    EXPECT_EQ(raster->Bitmap()->SaveToBytes(), bytes);
    EXPECT_EQ(CalibCount, 0);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(ToolMode, 0);
    EXPECT_FALSE(KalibPanel().isVisible());
}

TEST_F(CalibToolTest, ApproximateCalibration)
{
    // With no raster on the map the command stops at this message; no dialog is queued, so opening
    // one would fail.
    prompt.ExpectMessage(QStringLiteral("Najpierw kliknij w raster który chcesz kalibrować"));
    form->MenuItem(QStringLiteral("Przybliona1"))->trigger();

    T_BitMap* raster = AddRaster();
    MapModified = false;
    // x1 = x2 is refused.
    Values(QStringLiteral("5100"), QStringLiteral("3000"));
    // Two dialogs follow each other, one for each corner. Equal x values of 5100 would leave the
    // raster no height.
    Values(QStringLiteral("5100"), QStringLiteral("3200"));
    prompt.ExpectMessage(QStringLiteral("Niewłaściwie podane współrzędne"));
    form->MenuItem(QStringLiteral("Przybliona1"))->trigger();
    EXPECT_FALSE(MapModified);
    // The texts are remembered; right corners place the raster.
    answers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TGetTwoStringsDlg&>(d);
        // The first dialog opens with the corner typed in the refused attempt, so OK alone accepts
        // it.
        EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("5100"));
        EXPECT_EQ(dlg.Edit2->text(), QStringLiteral("3000"));
        dlg.OkBtn->click();
        return dlg.result();
    });
    Values(QStringLiteral("5000"), QStringLiteral("3200"));
    form->MenuItem(QStringLiteral("Przybliona1"))->trigger();
    // From the corners (5100, 3000) and (5000, 3200) come the place, the first corner, and the
    // size: height 5100 - 5000 = 100 and width 3200 - 3000 = 200.
    EXPECT_DOUBLE_EQ(raster->X, 5100);
    EXPECT_DOUBLE_EQ(raster->Y, 3000);
    EXPECT_DOUBLE_EQ(raster->Wys, 100);
    EXPECT_DOUBLE_EQ(raster->Szer, 200);
    EXPECT_TRUE(MapModified);
}
