// The line popup: a right click while a line is drawn opens it, and every
// item acts through the popup and, where it carries a key, through the key
// wherever the window's focus is.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/LpopDlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

using namespace paper;

namespace {

struct TerrainXY {
    double X, Y;
};

class LinePopupTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetLineTool();
        LinePanelButton() = LineBtn;
        Start();
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
        StartLineTool();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        if (form)
            form->PopupMLine->hide();
        ResignDrawnLine();
        MainFormTest::TearDown();
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(form->Paper, p, b);
        Release(form->Paper, p, b);
    }
    // A line in progress whose vertices are these terrain offsets from its
    // first one.
    T_Line* Drawn(const std::vector<TerrainXY>& offsets)
    {
        Click(QPoint(200, 200));
        T_Line* line = DrawnLine();
        std::vector<T_Line_Point> v;
        for (const TerrainXY& o : offsets)
            v.emplace_back(o.X, o.Y);
        line->SetVertices(v);
        line->SetExtends();
        return line;
    }
    // Opens the popup with a right click and clicks the item in it.
    void ThroughMenu(const char* name)
    {
        Click(QPoint(400, 300), Qt::RightButton);
        QMenu* menu = form->PopupMLine;
        ASSERT_TRUE(menu->isVisible()) << name;
        QAction* item = form->MenuItem(QLatin1String(name));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isVisible()) << name;
        const QRect r = menu->actionGeometry(item);
        ASSERT_FALSE(r.isEmpty()) << name;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
        EXPECT_FALSE(menu->isVisible()) << name;
    }
    // The key as the user presses it on the map, or in a box of the window.
    void ThroughKey(QKeyCombination key, QWidget* where = nullptr)
    {
        QWidget* w = where ? where : form->Paper;
        QTest::keyClick(w, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }
    bool InMap(const T_Line* line) const
    {
        for (T_Node* n : *MapObjects)
            if (n == line)
                return true;
        return false;
    }
};

} // namespace

// A right click without a drag opens the line popup while a line is drawn,
// the window's own popup otherwise; the closing items follow the vertices.
TEST_F(LinePopupTest, LinePopupOpensOnRightClickWhileALineIsDrawn)
{
    Click(QPoint(400, 300), Qt::RightButton);
    EXPECT_FALSE(form->PopupMLine->isVisible());
    EXPECT_TRUE(form->MainPopupMenu->isVisible());
    form->MainPopupMenu->hide();

    Drawn({{0, 0}, {10, 0}});
    Click(QPoint(400, 300), Qt::RightButton);
    EXPECT_TRUE(form->PopupMLine->isVisible());
    EXPECT_FALSE(form->MainPopupMenu->isVisible());
    EXPECT_FALSE(form->MenuItem(QStringLiteral("ClosePm"))->isEnabled());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("ClosenotPm"))->isEnabled());
    form->PopupMLine->hide();

    // A right drag pans and opens nothing; the next plain right click opens
    // the line popup again.
    Press(form->Paper, QPoint(300, 300), Qt::RightButton);
    Move(form->Paper, QPoint(330, 300), Qt::RightButton);
    Release(form->Paper, QPoint(330, 300), Qt::RightButton);
    EXPECT_FALSE(form->PopupMLine->isVisible());
    Click(QPoint(400, 300), Qt::RightButton);
    EXPECT_TRUE(form->PopupMLine->isVisible());
    form->PopupMLine->hide();
    EXPECT_TRUE(LineInProgress());
}

// Every item of the popup, through the popup and through its key.
TEST_F(LinePopupTest, LinePopupEveryItemByMenuAndKey)
{
    struct Case {
        const char* item;
        std::optional<QKeyCombination> key;
        std::vector<TerrainXY> vertices;
        std::function<void(ScriptedPrompt&)> script;
        std::function<void(T_Line*)> check;
    };
    const auto finished = [this](int count, bool closed) {
        return [this, count, closed](T_Line* line) {
            EXPECT_FALSE(LineInProgress());
            ASSERT_TRUE(InMap(line));
            EXPECT_EQ(line->Count(), count);
            const T_Line_Point a = line->Vertex(0), b = line->Vertex(line->Count() - 1);
            EXPECT_EQ(a.x == b.x && a.y == b.y, closed);
        };
    };
    const auto drawing = [this](int count) {
        return [this, count](T_Line* line) {
            EXPECT_TRUE(LineInProgress());
            EXPECT_EQ(DrawnLine(), line);
            EXPECT_EQ(line->Count(), count);
        };
    };
    const std::vector<Case> cases = {
        {"EndLPm", QKeyCombination(Qt::Key_Return), {{0, 0}, {10, 0}, {10, 5}}, {}, finished(3, false)},
        {"ResignPm", QKeyCombination(Qt::Key_Escape), {{0, 0}, {10, 0}, {10, 5}}, {},
         [this](T_Line*) {
             EXPECT_FALSE(LineInProgress());
             EXPECT_EQ(MapObjects->Count(), 0);
         }},
        {"ClosePm", QKeyCombination(Qt::Key_End), {{0, 0}, {10, 0}, {10, 5}}, {}, finished(4, true)},
        {"CloseperPm", std::nullopt, {{0, 0}, {10, 0}, {10, 5}}, {},
         [&](T_Line* line) {
             finished(5, true)(line);
             EXPECT_NEAR(line->Vertex(3).x, 0, 1e-9);
             EXPECT_NEAR(line->Vertex(3).y, 5, 1e-9);
         }},
        {"ClosenotPm", std::nullopt, {{0, 0}, {0, 5}},
         [](ScriptedPrompt& p) {
             p.ExpectInput(QStringLiteral("od punktu początkowego"), QStringLiteral("3"));
             p.ExpectInput(QStringLiteral("od punktu końcowego"), QStringLiteral("4"));
         },
         finished(4, true)},
        {"NextpointPm", std::nullopt, {{0, 0}, {10, 0}}, {},
         [&](T_Line* line) {
             drawing(3)(line);
             EXPECT_NEAR(line->Vertex(2).x, 12, 1e-9);
         }},
        {"Usuostpkt1", std::nullopt, {{0, 0}, {10, 0}, {10, 5}}, {},
         [&](T_Line* line) {
             drawing(2)(line);
             EXPECT_NEAR(line->Vertex(1).x, 10, 1e-9);
             EXPECT_DOUBLE_EQ(DrawnLineLastVertex().X, line->GetPoint(1).X);
             EXPECT_DOUBLE_EQ(DrawnLineLastVertex().Y, line->GetPoint(1).Y);
         }},
        {"Usupierwszypkt1", std::nullopt, {{0, 0}, {10, 0}, {10, 5}}, {}, drawing(2)},
    };
    for (const Case& c : cases) {
        for (const bool byKey : {false, true}) {
            if (byKey && !c.key)
                continue;
            SCOPED_TRACE(std::string(c.item) + (byKey ? " by key" : " by menu"));
            ResignDrawnLine();
            UndoList->Clear();
            MapObjects->RemoveList();
            StartLineTool();
            T_Line* line = Drawn(c.vertices);
            if (c.script)
                c.script(prompt);
            if (QLatin1String(c.item) == QLatin1String("NextpointPm")) {
                ModalDialogRunner() = [](QDialog& d) {
                    auto* dlg = qobject_cast<TLpopDlg*>(&d);
                    EXPECT_NE(dlg, nullptr);
                    if (!dlg)
                        return 0;
                    dlg->LengthEd->setText(QStringLiteral("2"));
                    dlg->OKBtn->click();
                    return d.result();
                };
            }
            if (byKey)
                ThroughKey(*c.key);
            else
                ThroughMenu(c.item);
            ModalDialogRunner() = nullptr;
            c.check(line);
            EXPECT_TRUE(prompt.Done());
        }
    }
}

// "Przyciąganie" turns snapping to points and lines off when either is on,
// else on, and says which.
TEST_F(LinePopupTest, LinePopupSnappingByMenuAndKey)
{
    Drawn({{0, 0}, {10, 0}});
    form->SnapBtn->SetDown(false);
    form->SnapLineBtn->SetDown(true);
    ThroughKey(QKeyCombination(Qt::Key_Insert));
    EXPECT_FALSE(form->SnapBtn->Down());
    EXPECT_FALSE(form->SnapLineBtn->Down());
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Przyciąganie wyłączone"));
    ThroughMenu("MagnetizPm");
    EXPECT_TRUE(form->SnapBtn->Down());
    EXPECT_TRUE(form->SnapLineBtn->Down());
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Przyciąganie do punktów i linii włączone"));
    EXPECT_TRUE(LineInProgress());
}

// The hidden cursor items move the mouse by one pixel; their keys act while
// a line is drawn, and the arrows without Ctrl still move the map.
TEST_F(LinePopupTest, LinePopupCursorKeys)
{
    Drawn({{0, 0}, {10, 0}});
    const struct {
        Qt::Key key;
        QPoint step;
    } cases[] = {
        {Qt::Key_Up, {0, -1}}, {Qt::Key_Down, {0, 1}}, {Qt::Key_Left, {-1, 0}}, {Qt::Key_Right, {1, 0}}};
    for (const auto& c : cases) {
        QCursor::setPos(QPoint(300, 300));
        const double minx = MapViewport->minx, miny = MapViewport->miny;
        ThroughKey(QKeyCombination(Qt::ControlModifier, c.key));
        EXPECT_EQ(QCursor::pos(), QPoint(300, 300) + c.step) << c.key;
        EXPECT_EQ(MapViewport->minx, minx) << c.key;
        EXPECT_EQ(MapViewport->miny, miny) << c.key;
    }
    const double minx = MapViewport->minx;
    ThroughKey(QKeyCombination(Qt::Key_Up));
    EXPECT_NE(MapViewport->minx, minx);
    EXPECT_TRUE(LineInProgress());
}

// The keys act wherever the focus is in the window while a line is drawn,
// and are left to the window's controls otherwise.
TEST_F(LinePopupTest, LinePopupKeysOnlyWhileALineIsDrawn)
{
    // No line: Enter and Escape change nothing.
    ThroughKey(QKeyCombination(Qt::Key_Return));
    ThroughKey(QKeyCombination(Qt::Key_Escape));
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(ToolMode, tmLine);

    T_Line* line = Drawn({{0, 0}, {10, 0}, {10, 5}});
    form->LayerCombo->setFocus();
    ThroughKey(QKeyCombination(Qt::Key_End), form->LayerCombo);
    EXPECT_FALSE(LineInProgress());
    ASSERT_TRUE(InMap(line));
    EXPECT_EQ(line->Count(), 4);

    // Another tool: the line's keys are no longer the popup's.
    Drawn({{0, 0}, {10, 0}});
    form->ArrowBtnClick();
    const int count = MapObjects->Count();
    ThroughKey(QKeyCombination(Qt::Key_Escape));
    EXPECT_EQ(MapObjects->Count(), count);
}
