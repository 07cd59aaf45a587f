// Every command and tool step that adds, changes or removes objects puts
// its change on the screen at once: after each, what the window shows (the
// window's own backing store, not the off-screen picture) is the picture a
// fresh redraw of the map gives, pixel for pixel, and no construction line
// is left behind.
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/io/Format.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/calc/window/FieldCalcTools.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/calc/window/MeasTools.h"
#include "geodesy/points/window/PktDlg.h"
#include "ui/panels/CustomToolbar.h"
#include "ui/tools/LineTool.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/tools/Pointer.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/tools/SymbolTools.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <functional>

using namespace paper;

namespace {

// Runs the form with scripted answers. A test queues one answer for each dialog it expects, in
// order, and then starts the command; the runner set in SetUp hands each dialog to the front
// answer. Screen checks come in two kinds: ExpectShown compares the window with the off-screen
// picture as it stands, for use in the middle of a command, and ExpectFresh compares it with a new
// redraw, for use after one.
class RedrawAfterTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        separator = std::make_unique<SeparatorGuard>(QLatin1Char('.'));
        ResetLineTool();
        ResetPickServices();
        CalcInputs() = {};
        Cfg.jk = 1;
        Cfg.Strefa65 = 0;
        // No dialog waits for a user: the runner returns the answer's result in its place. A
        // dialog with nothing queued fails the test and returns 0, the same as a rejected dialog,
        // so the command under test can still unwind.
        ModalDialogRunner() = [this](QDialog& d) {
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                return 0;
            }
            auto answer = std::move(answers.front());
            // The answer is taken off the queue before it runs, so a dialog opened from inside it
            // gets the next answer and not the same one again.
            answers.pop_front();
            return answer(d);
        };
        Start({}, QSize(900, 700));
        // The clicks in the tests are fixed pixel positions, so the form's size and this map
        // window have to be the same for each test.
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
        // A numbered parcel and a symbol type to place.
        parcel = AddLine({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}});
        parcel->Name = QStringLiteral("12/3");
        SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("FIX"), QString(), QStringLiteral("linia 0,-20 0,20"),
                                           false, 1));
        // Point() types no number, so the field has to hold one before the first free-point dialog
        // is accepted.
        FreeDlg().NumberEd->setText(QStringLiteral("11"));
        form->ValidateObjects();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The runner holds this fixture and its queue, so it is cleared before either goes away.
        // An answer left in the queue means that an expected dialog never opened, which fails the
        // test.
        ModalDialogRunner() = nullptr;
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs not shown";
        ResignDrawnLine();
        ResetPickServices();
        FreePktDlg();
        separator.reset();
        MainFormTest::TearDown();
    }

    // What the window shows of the map now: its backing store, after the
    // repaints that are due.
    QImage OnScreen()
    {
        QApplication::processEvents();
        QWindow* w = form->windowHandle();
        // The grab takes its offset from the window's corner, so the corner of Paper is first
        // turned into the form's coordinates.
        const QPoint at = form->Paper->mapTo(form.get(), QPoint(0, 0));
        const QPixmap shot
            = w->screen()->grabWindow(w->winId(), at.x(), at.y(), form->Paper->width(), form->Paper->height());
        // Both sides of a comparison are brought to RGB32, whose pixels read as opaque, so a
        // difference in alpha alone does not count.
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Returns the number of pixels that differ, or -1 when the sizes differ, so a caller expecting
    // 0 fails in both cases. The rectangle must come in empty and grows to enclose the differing
    // pixels: (3,5) and (7,6) give x 3, y 5, 5 wide and 2 high.
    static int Differ(const QImage& a, const QImage& b, QRect& where)
    {
        if (a.size() != b.size())
            return -1;
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++differ;
                    where = where.united(QRect(x, y, 1, 1));
                }
        return differ;
    }
    // The window shows what is drawn off screen (in the middle of a
    // command, construction lines included).
    void ExpectShown(const std::string& step)
    {
        // No ValidateObjects here: a redraw in the middle of a command would replace the very
        // picture that the window is to be compared with.
        const QImage screen = OnScreen();
        QRect where;
        EXPECT_EQ(Differ(screen, form->Paper->Picture.convertToFormat(QImage::Format_RGB32), where), 0)
            << step << ": the window lags behind the picture in " << where.x() << "," << where.y() << " "
            << where.width() << "x" << where.height();
    }
    // The window shows the map as a fresh redraw gives it.
    void ExpectFresh(const std::string& step)
    {
        // The window has to be grabbed before ValidateObjects. Afterwards it would show the new
        // redraw, and the comparison would pass whatever the command had left behind.
        const QImage screen = OnScreen();
        form->ValidateObjects();
        const QImage fresh = form->Paper->Picture.convertToFormat(QImage::Format_RGB32);
        QRect where;
        EXPECT_EQ(Differ(screen, fresh, where), 0) << step << ": the window differs from a fresh redraw in "
                                                   << where.x() << "," << where.y() << " " << where.width() << "x"
                                                   << where.height();
        // Settled for the next step.
        OnScreen();
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        // The tool gets the pointer at p before the button goes down, as it would from a real
        // mouse.
        Move(form->Paper, p);
        Press(form->Paper, p, b);
        Release(form->Paper, p, b);
    }
    int Count(T_Object_Type type) const
    {
        int n = 0;
        for (T_Node* node : *MapObjects)
            n += node->TypeTag() == type;
        return n;
    }

    // The two-value dialog: the texts typed, then OK (or Cancel); Inside
    // runs while it is shown.
    void Values(const QString& A, const QString& B, bool Ok = true, std::function<void()> Inside = {})
    {
        // The answer runs long after this call has returned, so it captures the texts, the flag
        // and Inside by value. A dialog of another type fails the test and is answered with 0.
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TGetTwoStringsDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the two-value dialog, got " << d.windowTitle().toStdString();
                return 0;
            }
            // Inside comes before the typing and the click, while the command still waits for the
            // dialog; what it drew before asking must already be on the screen.
            if (Inside)
                Inside();
            dlg->Edit1->setText(A);
            dlg->Edit2->setText(B);
            (Ok ? dlg->OkBtn : dlg->CancelBtn)->click();
            return dlg->result();
        });
    }
    // Queued as the last answer of a command that keeps asking for the next measure, this is what
    // ends its loop.
    void Cancel(std::function<void()> Inside = {}) { Values(QString(), QString(), false, std::move(Inside)); }
    // The free-point dialog, OK or Cancel.
    void Point(bool Ok)
    {
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TFreeDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the free-point dialog, got " << d.windowTitle().toStdString();
                return 0;
            }
            // Cleared each time, so the outcome does not depend on the state the box was left in.
            dlg->ToZentrixCB->setChecked(false);
            (Ok ? dlg->OKBtn : dlg->CancelBtn)->click();
            return dlg->result();
        });
    }

    // Held by pointer so that TearDown can release it before the base class takes the form down.
    std::unique_ptr<SeparatorGuard> separator;
    // First in, first out: the order of the push_back calls must be the order in which the dialogs
    // open.
    std::deque<std::function<int(QDialog&)>> answers;
    // Points at the line that SetUp adds to the map; nothing here deletes it.
    T_Line* parcel = nullptr;
};

} // namespace

// The window at start shows the map.
TEST_F(RedrawAfterTest, RedrawAfterStartShowsTheMap)
{
    ExpectFresh("start");
}

// The steps run in order on one map, and each builds on what the earlier ones left. The free-point
// counts are therefore running totals: 1, 2, 4, 5 and 6 after the first five steps. Moving, adding
// or dropping a step changes the numbers expected after it.
TEST_F(RedrawAfterTest, RedrawAfterEveryCommandThatChangesTheMap)
{
    const auto noConstruction = [](const char* step) {
        EXPECT_EQ(ConstructionLine(), nullptr) << step;
        EXPECT_EQ(AreaLine(), nullptr) << step;
    };
    struct Step {
        const char* name;
        // Queues the answers and drives the command; on return, the queue and the prompts must be
        // used up.
        std::function<void()> run;
        // Checks the result and, where a tool is still active or the view has moved, puts that
        // back before the redraw comparison.
        std::function<void()> check;
    };
    const QPoint a(450, 150), b(650, 150);
    // Carries a count from run to check, and for the line steps across several steps: it is taken
    // once, before the first line, so Enter gives before + 1, closing gives before + 2, Escape
    // leaves that, and undo returns to before + 1.
    int before = 0;
    const std::vector<Step> steps = {
        {"Domiary",
         [&] {
             // Three dialogs in turn: the measure, the point it gives, and the next measure, which
             // is cancelled. They are queued ahead of the clicks because they open while the
             // clicks are still being handled.
             Values(QStringLiteral("5"), QStringLiteral("3"));
             Point(true);
             // The new point and the construction line are on the screen
             // while the next measure is asked.
             Cancel([this] { ExpectShown("Domiary, next measure"); });
             form->Menus->Click(QStringLiteral("Domiar1"));
             Click(a);
             Click(b);
         },
         [&] {
             EXPECT_EQ(Count(otFreePoint), 1);
             noConstruction("Domiary");
         }},
        {"Biegunowa",
         [&] {
             // The direction is asked through the prompt and not through a dialog of the queue, so
             // it is expected separately.
             prompt.ExpectInput(QStringLiteral("Kierunek nawiązania"), QStringLiteral("0"));
             Values(QStringLiteral("50"), QStringLiteral("20"));
             Point(true);
             Cancel([this] { ExpectShown("Biegunowa, next measure"); });
             form->Menus->Click(QStringLiteral("Biegunowa1"));
             Click(QPoint(450, 450));
             Click(QPoint(650, 450));
         },
         [&] {
             EXPECT_EQ(Count(otFreePoint), 2);
             noConstruction("Biegunowa");
         }},
        {"Poligon",
         [&] {
             // Two sides, each followed by its point, then a cancelled third: two new points on
             // top of the two already there make 4.
             Values(QStringLiteral("100"), QStringLiteral("8"));
             Point(true);
             Values(QStringLiteral("300"), QStringLiteral("8"));
             Point(true);
             Cancel([this] { ExpectShown("Poligon, next side"); });
             form->Menus->Click(QStringLiteral("Poligon1"));
             Click(QPoint(450, 600));
             Click(QPoint(550, 600));
         },
         [&] {
             EXPECT_EQ(Count(otFreePoint), 4);
             noConstruction("Poligon");
         }},
        {"Przecięcie prostych",
         [&] {
             answers.push_back([this](QDialog& d) {
                 // The base and the cutting line are on the screen while
                 // the crossing is proposed.
                 ExpectShown("Przecięcie prostych, crossing proposed");
                 // The cast to a reference throws if another dialog comes up, so a wrong order
                 // stops the test here.
                 auto& dlg = dynamic_cast<TFreeDlg&>(d);
                 dlg.ToZentrixCB->setChecked(false);
                 dlg.OKBtn->click();
                 return dlg.result();
             });
             form->Menus->Click(QStringLiteral("Przecicieprostych1"));
             // The first two clicks give a horizontal base at y 250, the last two a vertical
             // cutting line at x 780, so the lines cross at pixel (780, 250), inside both.
             for (QPoint p : {QPoint(700, 250), QPoint(850, 250), QPoint(780, 200), QPoint(780, 300)})
                 Click(p);
             // The tool now waits for another cutting line and its base is still drawn, so only
             // ExpectShown fits here; the arrow button then ends the tool.
             ExpectShown("Przecięcie prostych, next cutting line");
             form->ArrowBtnClick();
         },
         [&] { EXPECT_EQ(Count(otFreePoint), 5); }},
        {"Kontrola numerów punktów",
         [&] {
             // Two points are proposed: the accepted one raises the total from 5 to 6, the
             // cancelled one adds nothing.
             Point(true);
             Point(false);
             form->Menus->Click(QStringLiteral("Kontrolanumerwpunktw1"));
         },
         [&] {
             EXPECT_EQ(Count(otFreePoint), 6);
             // The check zoomed to the parcel: the window as it was.
             MapViewport->SetNewWindow(0, 0, 100, 100);
             form->ValidateObjects();
         }},
        {"Zanumerowanie wierzchołków linii",
         [&] {
             // From here on the number of free points is only known to be above 6, so a later step
             // that adds one looks for it by its number.
             prompt.ExpectInput(QStringLiteral("Podaj numer początkowy"), QStringLiteral("100"));
             prompt.ExpectYesNo(QStringLiteral("Nie zaznaczyłeś żadnej linii"), true);
             form->Menus->Click(QStringLiteral("Zanumerowaniewierzchokwlinii1"));
         },
         [&] { EXPECT_GT(Count(otFreePoint), 6); }},
        {"Numery działek na mapę",
         [&] {
             before = Count(otText);
             prompt.ExpectYesNoCancel(QStringLiteral("powierzchnie"), UserPrompt::Answer::Yes);
             form->Menus->Click(QStringLiteral("Zanumerowaniedziaek1"));
         },
         [&] { EXPECT_EQ(Count(otText), before + 2); }},
        {"Kąt K",
         [&] {
             before = Count(otText);
             prompt.ExpectYesNo(QStringLiteral("Wstawić opis kąta"), true);
             StartAngle();
             // The three points form a right angle at (150, 500), with arms 100 pixels long.
             Click(QPoint(150, 500));
             Click(QPoint(150, 400));
             Click(QPoint(250, 500));
         },
         [&] {
             EXPECT_GT(Count(otText), before);
             form->ArrowBtnClick();
         }},
        {"Pole P Tak",
         [&] {
             before = Count(otText);
             // With an outline selected, the command goes straight to the question about the text;
             // the next step shows the other way, where nothing is selected.
             parcel->Selected = true;
             form->ValidateObjects();
             prompt.ExpectYesNoCancel(QStringLiteral("wstawić tekst z polem"), UserPrompt::Answer::Yes);
             StartArea();
         },
         [&] {
             EXPECT_EQ(Count(otText), before + 1);
             noConstruction("Pole");
             // The next step expects to be told that no outline is selected, so the selection must
             // not outlive this one.
             form->UnselectObjects();
             form->ValidateObjects();
         }},
        {"Pole obwodnicą wskazaną",
         [&] {
             prompt.ExpectYesNo(QStringLiteral("Nie zaznaczyłeś żadnej obwodnicy"), true);
             StartArea();
             for (QPoint p : {QPoint(700, 500), QPoint(800, 500), QPoint(800, 600)})
                 Click(p);
             ExpectShown("area outline");
             // Starting another tool, and not finishing the outline, is what has to clear the area
             // line that check looks for.
             StartAngle();
         },
         [&] {
             noConstruction("Pole obwodnicą");
             form->ArrowBtnClick();
         }},
        {"Na mapę",
         [&] {
             answers.push_back([](QDialog& d) {
                 auto& dlg = dynamic_cast<TPktDlg&>(d);
                 dlg.NumberEd->setText(QStringLiteral("77"));
                 // X 20 and Y 85 lie inside the 0 to 100 map window, so the new point falls in the
                 // compared picture.
                 dlg.XEd->setText(QStringLiteral("20"));
                 dlg.YEd->setText(QStringLiteral("85"));
                 dlg.OKBtn->click();
                 return dlg.result();
             });
             ShowModal(PktDlg());
         },
         [&] {
             bool found = false;
             for (T_Node* n : *MapObjects)
                 found = found || (n->TypeTag() == otFreePoint && static_cast<T_Free_Point*>(n)->Number == QStringLiteral("77"));
             EXPECT_TRUE(found);
         }},
        {"Symbol K-1 bez dialogu",
         [&] {
             // Uses the type added in SetUp. No answer is queued, so a dialog opening here would
             // fail the step.
             StartSymbolTool(QStringLiteral("FIX"), true);
             Click(QPoint(600, 300));
         },
         [&] {
             EXPECT_EQ(Count(otSymbol), 1);
             form->ArrowBtnClick();
         }},
        {"Linia Enter",
         [&] {
             before = Count(otLine);
             StartLineTool();
             for (QPoint p : {QPoint(350, 550), QPoint(450, 650), QPoint(350, 650)})
                 Click(p);
             // The move after the last corner makes the unfinished segment follow the pointer, and
             // that too must reach the window.
             Move(form->Paper, QPoint(380, 600));
             ExpectShown("line in progress");
             QTest::keyClick(form->Paper, Qt::Key_Return);
         },
         [&] {
             EXPECT_FALSE(LineInProgress());
             EXPECT_EQ(Count(otLine), before + 1);
         }},
        {"Linia Domknij",
         [&] {
             // The line tool is not started again: finishing the previous line has left it ready
             // for the next one.
             for (QPoint p : {QPoint(550, 350), QPoint(650, 350), QPoint(650, 400)})
                 Click(p);
             QTest::keyClick(form->Paper, Qt::Key_End);
         },
         [&] {
             EXPECT_FALSE(LineInProgress());
             EXPECT_EQ(Count(otLine), before + 2);
         }},
        {"Linia Rezygnuj",
         [&] {
             for (QPoint p : {QPoint(750, 350), QPoint(850, 350)})
                 Click(p);
             QTest::keyClick(form->Paper, Qt::Key_Escape);
             form->ArrowBtnClick();
         },
         [&] { EXPECT_EQ(Count(otLine), before + 2); }},
        {"Cofnij",
         [&] { form->UndoButtonClick(); },
         [&] { EXPECT_EQ(Count(otLine), before + 1); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        // These two stop the test instead of going on, because a leftover answer or prompt would
        // be taken by the next step and blur the cause. The redraw comparison comes after check,
        // which may first have to end a tool that is still drawing.
        ASSERT_TRUE(answers.empty()) << s.name << ": " << answers.size() << " dialogs not shown";
        ASSERT_TRUE(prompt.Done()) << s.name;
        s.check();
        ExpectFresh(s.name);
    }
}

// "P" measured point by point leaves its blue hatched outline on the screen
// only while it runs: however another tool takes its place (the pointer's
// button or the program's own return to it, another tool button, a menu
// command that arms a pick, a K-1 button of the quick-button panel starting
// the symbol, line or text tool by its code), the window shows what a fresh
// redraw of the map gives.
TEST_F(RedrawAfterTest, AreaOverlayGoneWhenTheCommandEnds)
{
    // Counts pure blue pixels; the mask drops the alpha byte.
    const auto blue = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
        return n;
    };
    // The shipped hint table and symbol table, for the K-1 buttons; the
    // panel's first free placeholders become the buttons of the shipped
    // boundary mark, parcel boundary and small text.
    home->CopyShippedData();
    form->OpenSymbolTables(0);
    // Finds the first free button before adding, because once it is filled it no longer counts as
    // free. A failure is reported and gives null, which the assertion after the three calls
    // catches before a null button can be clicked.
    const auto k1Button = [this](int ID, QChar Kind) -> TSpeedButton* {
        const auto it = std::find_if(form->CustomButtons.begin(), form->CustomButtons.end(),
                                     [](TSpeedButton* b) { return CustomButtonKind(b) == TCustomButtonKind::None; });
        if (it == form->CustomButtons.end() || !AddCustomK1Button(ID, Kind)) {
            ADD_FAILURE() << "no K-1 button " << ID;
            return nullptr;
        }
        return *it;
    };
    TSpeedButton* mark = k1Button(11, QLatin1Char('s'));
    TSpeedButton* boundary = k1Button(19, QLatin1Char('l'));
    TSpeedButton* text = k1Button(251, QLatin1Char('t'));
    ASSERT_TRUE(mark && boundary && text);
    const struct {
        const char* name;
        std::function<void()> end;
        // The tool mode expected afterwards; -1 leaves it unchecked.
        int tool;
    } ends[] = {
        {"pointer button", [this] { form->ArrowBtn->click(); }, tmArrow},
        {"return to the pointer", [] { SelectArrowTool(); }, tmArrow},
        // The zoom panel leaves the mode as it was.
        {"zoom button", [this] { form->ZoomBtn->click(); }, -1},
        {"K-1 symbol button", [mark] { mark->click(); }, tmSymbol},
        {"K-1 line button", [boundary] { boundary->click(); }, tmLine},
        {"K-1 text button", [text] { text->click(); }, tmText},
        // Last: it turns snapping on, which the clicks above do not want.
        {"menu command Współrzędne", [this] { form->Menus->Click(QStringLiteral("Punkty1")); }, tmClick},
    };
    // Blue that belongs to the map itself, so that the rounds below measure only what the outline
    // adds.
    const int before = blue(OnScreen());
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        prompt.ExpectYesNo(QStringLiteral("Nie zaznaczyłeś żadnej obwodnicy"), true);
        StartArea();
        // Corners of a square of 300 by 300 pixels, in which more than 1000 must turn blue.
        for (QPoint p : {QPoint(500, 200), QPoint(800, 200), QPoint(800, 500), QPoint(500, 500)})
            Click(p);
        ASSERT_NE(AreaLine(), nullptr);
        EXPECT_GT(blue(OnScreen()), before + 1000) << "the hatched outline is shown while measuring";
        e.end();
        if (e.tool >= 0) {
            EXPECT_EQ(int(ToolMode), e.tool) << "the other tool took the place of the measurement";
        }
        EXPECT_EQ(AreaLine(), nullptr);
        // Checked before ExpectFresh, whose redraw would wipe away a leftover outline.
        EXPECT_LE(blue(OnScreen()), before);
        ExpectFresh(e.name);
        // The buttons leave the symbol, line or text tool active; each round has to begin from the
        // pointer.
        SelectArrowTool();
    }
}
