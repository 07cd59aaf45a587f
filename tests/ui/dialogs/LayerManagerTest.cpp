#include "ui/MainFormFixture.h"

#include "document/LayerObjects.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "ui/commands/MapCommands.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "support/ObjectsOf.h"

#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <vector>

namespace {

// How the user leaves the layer manager.
enum class Leave { Escape, Cancel, Ok };

void LeaveBy(TLayerDlg& m, Leave leave)
{
    switch (leave) {
    case Leave::Escape:
        QTest::keyClick(&m, Qt::Key_Escape);
        break;
    case Leave::Cancel:
        m.CancelBtn->click();
        break;
    case Leave::Ok:
        m.OKBtn->click();
        break;
    }
}

constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clGreen = RGBColor(0, 128, 0);

class LayerManagerTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        MapLayers->Add(new T_Layer(1, QStringLiteral("Budynki"), clRed, 0, 1.3, 0, false));
        MapLayers->Add(new T_Layer(2, QStringLiteral("Drogi"), clBlue, 0, 1.3, 0, false));
        MapLayers->Add(new T_Layer(3, QStringLiteral("Rzeki"), clGreen, 0, 1.3, 0, false));
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreeMapDialogs();
        MainFormTest::TearDown();
    }
    // A line of terrain points on a layer, not recorded.
    static T_Line* Line(unsigned layer, std::initializer_list<std::pair<double, double>> pts, TColor c = clBlack)
    {
        auto* line = new T_Line(pts.begin()->first, pts.begin()->second, layer, c, 0, 1.3);
        for (auto [x, y] : pts)
            line->AddPoint(x, y);
        line->SetExtends();
        AddWithoutUndo(line);
        return line;
    }
    TLayerDlg& Show()
    {
        TLayerDlg& d = LayerDlg();
        d.FormShow();
        d.FormActivate();
        return d;
    }
    static QStringList Texts(TLayerDlg& d)
    {
        QStringList t;
        for (int i = 0; i < d.Count(); ++i)
            t << d.LayerListLb->item(i)->text();
        return t;
    }
    static std::vector<unsigned> LayersOfObjects()
    {
        std::vector<unsigned> v;
        for (const T_Node* n : *MapObjects)
            v.push_back(n->LayerNumber);
        return v;
    }
};

} // namespace

// Applying a list with only "0" empties the layers and makes 0 active.
TEST_F(LayerManagerTest, LayerManagerApplyWithOnlyZero)
{
    ActiveLayer = 2;
    TLayerDlg& d = Show();
    EXPECT_EQ(Texts(d), (QStringList{"0", "Budynki", "Drogi", "Rzeki"}));
    EXPECT_EQ(d.Current(), 2);
    while (d.Count() > 1) {
        d.SetCurrent(d.Count() - 1);
        d.DeleteLayer();
    }
    d.OKBtnClick(false);
    EXPECT_EQ(MapLayers->Count(), 0);
    EXPECT_EQ(ActiveLayer, 0u);
    EXPECT_TRUE(MapModified);
}

// The list order, visibility and attributes become the map's on apply;
// Cancel leaves the layers alone.
TEST_F(LayerManagerTest, LayerManagerAppliesCopiesOnlyOnApply)
{
    TLayerDlg& d = Show();
    d.SetChecked(2, false);
    d.SetCurrent(3);
    d.MoveFirst();
    d.ItemLayer(1)->Name = QStringLiteral("Wody");
    EXPECT_EQ(MapLayers->Items(0)->Name, QStringLiteral("Budynki"));
    d.FormClose();
    EXPECT_EQ(MapLayers->Items(2)->Name, QStringLiteral("Rzeki"));

    d.FormShow();
    d.SetChecked(2, false);
    d.SetCurrent(3);
    d.MoveFirst();
    d.OKBtnClick(true);
    ASSERT_EQ(MapLayers->Count(), 3);
    EXPECT_EQ(MapLayers->Items(0)->Name, QStringLiteral("Rzeki"));
    EXPECT_EQ(MapLayers->Items(1)->Name, QStringLiteral("Budynki"));
    EXPECT_TRUE(MapLayers->Items(1)->Showed());
    EXPECT_EQ(MapLayers->Items(2)->Name, QStringLiteral("Drogi"));
    EXPECT_FALSE(MapLayers->Items(2)->Showed());
    EXPECT_EQ(MapLayers->Items(0)->Color, clGreen);
    // The current item, shown and not locked, is the active layer.
    EXPECT_EQ(ActiveLayer, 3u);
}

// A new layer after the highest was deleted takes its number, yet undoing
// the deletion brings the objects back on "0", not on the new layer.
TEST_F(LayerManagerTest, LayerManagerNewLayerReusesNumberUndoGivesZero)
{
    Line(3, {{0, 0}, {10, 0}});
    Line(3, {{0, 5}, {10, 5}});
    Line(1, {{0, 9}, {10, 9}});
    TLayerDlg& d = Show();
    d.SetCurrent(3);
    d.DeleteLayer();
    EXPECT_EQ(MapObjects->Count(), 1);
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* e = qobject_cast<TEditLayerDlg*>(&dlg);
        if (!e)
            return int(QDialog::Rejected);
        e->NameEd->setText(QStringLiteral("Nowa"));
        e->SublayerEd->setText(QStringLiteral("4"));
        e->OKBtn->click();
        return dlg.result();
    };
    d.NewLayerBtn->click();
    ASSERT_EQ(MapLayers->Count(), 3);
    const T_Layer* made = MapLayers->Items(2);
    EXPECT_EQ(made->Name, QStringLiteral("Nowa"));
    EXPECT_EQ(made->Number, 3u);
    EXPECT_EQ(made->SubLayer, 4u);
    EXPECT_EQ(made->Width, LineWidths[1]);
    EXPECT_EQ(ActiveLayer, 3u);

    UndoList->Undo();
    EXPECT_EQ(LayersOfObjects(), (std::vector<unsigned>{1, 0, 0}));
}

// A name already there is asked about; No makes nothing.
TEST_F(LayerManagerTest, LayerManagerNewLayerNameTaken)
{
    TLayerDlg& d = Show();
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* e = qobject_cast<TEditLayerDlg*>(&dlg);
        e->NameEd->setText(QStringLiteral("drogi"));
        e->OKBtn->click();
        return dlg.result();
    };
    prompt.ExpectYesNo(QStringLiteral("Warstwa o nazwie [drogi] już istnieje, utworzyć ją mimo to?"), false);
    d.NewLayer(nullptr);
    EXPECT_EQ(d.Count(), 4);
    prompt.ExpectYesNo(QStringLiteral("Warstwa o nazwie [drogi] już istnieje"), true);
    d.NewLayer(nullptr);
    ASSERT_EQ(d.Count(), 5);
    EXPECT_EQ(d.ItemLayer(4)->Number, 4u);
    EXPECT_TRUE(d.Checked(4));
}

// Moves: item 1 up, item 0 down and a drop on "0" change nothing; the
// others move and stay current and selected.
TEST_F(LayerManagerTest, LayerManagerMoves)
{
    struct Case {
        const char* name;
        int current;
        std::function<void(TLayerDlg&)> move;
        QStringList order;
        int after;
    };
    const QStringList same{"0", "Budynki", "Drogi", "Rzeki"};
    const Case cases[] = {
        {"item 1 up", 1, [](TLayerDlg& d) { d.MoveUp(); }, same, 1},
        {"item 0 down", 0, [](TLayerDlg& d) { d.MoveDown(); }, same, 0},
        {"item 0 to the end", 0, [](TLayerDlg& d) { d.MoveLast(); }, same, 0},
        {"item 1 to the start", 1, [](TLayerDlg& d) { d.MoveFirst(); }, same, 1},
        {"drop on 0", 2, [](TLayerDlg& d) { d.LayerListLbDragDrop(2, 0); }, same, 2},
        {"drag 0", 0, [](TLayerDlg& d) { d.LayerListLbDragDrop(0, 2); }, same, 0},
        {"last down", 3, [](TLayerDlg& d) { d.MoveDown(); }, same, 3},
        {"item 2 up", 2, [](TLayerDlg& d) { d.MoveUp(); }, {"0", "Drogi", "Budynki", "Rzeki"}, 1},
        {"item 1 down", 1, [](TLayerDlg& d) { d.MoveDown(); }, {"0", "Drogi", "Budynki", "Rzeki"}, 2},
        {"item 3 to the start", 3, [](TLayerDlg& d) { d.MoveFirst(); }, {"0", "Rzeki", "Budynki", "Drogi"}, 1},
        {"item 1 to the end", 1, [](TLayerDlg& d) { d.MoveLast(); }, {"0", "Drogi", "Rzeki", "Budynki"}, 3},
        {"drop 1 on 3", 1, [](TLayerDlg& d) { d.LayerListLbDragDrop(1, 3); }, {"0", "Drogi", "Rzeki", "Budynki"}, 3},
    };
    for (const Case& c : cases) {
        TLayerDlg& d = Show();
        d.SetCurrent(c.current);
        d.LayerListLb->item(c.current)->setSelected(true);
        c.move(d);
        EXPECT_EQ(Texts(d), c.order) << c.name;
        EXPECT_EQ(d.Current(), c.after) << c.name;
        EXPECT_TRUE(d.LayerListLb->item(c.after)->isSelected()) << c.name;
        d.FormClose();
    }
}

// "Skasuj ukryte" with every layer ticked deletes nothing; an unticked
// layer goes with its objects.
TEST_F(LayerManagerTest, LayerManagerDeleteHidden)
{
    Line(1, {{0, 0}, {1, 1}});
    Line(2, {{0, 0}, {1, 1}});
    TLayerDlg& d = Show();
    prompt.ExpectYesNo(QStringLiteral("UWAGA!!! Skasujesz bezpowrotnie wszystkie obiekty z ukrytych warstw"), true);
    d.DelAll->click();
    EXPECT_EQ(d.Count(), 4);
    EXPECT_EQ(MapObjects->Count(), 2);
    d.SetChecked(2, false);
    prompt.ExpectYesNo(QStringLiteral("UWAGA!!!"), true);
    d.DelAll->click();
    EXPECT_EQ(Texts(d), (QStringList{"0", "Budynki", "Rzeki"}));
    EXPECT_EQ(LayersOfObjects(), (std::vector<unsigned>{1}));
}

// "Skasuj" asks for each selected layer, from the last; No keeps it.
TEST_F(LayerManagerTest, LayerManagerDeleteSelectedAsks)
{
    Line(1, {{0, 0}, {1, 1}});
    Line(3, {{0, 0}, {1, 1}});
    TLayerDlg& d = Show();
    d.LayerListLb->item(1)->setSelected(true);
    d.LayerListLb->item(3)->setSelected(true);
    prompt.ExpectYesNo(QStringLiteral("Czy na pewno chcesz usunąć wszystkie obiekty z warstwy Rzeki"), true)
        .ExpectYesNo(QStringLiteral("Czy na pewno chcesz usunąć wszystkie obiekty z warstwy Budynki"), false);
    d.DeleteLayerBtn->click();
    EXPECT_EQ(Texts(d), (QStringList{"0", "Budynki", "Drogi"}));
    EXPECT_EQ(LayersOfObjects(), (std::vector<unsigned>{1}));
}

// Empty layers go, counted in one pass; the others stay.
TEST_F(LayerManagerTest, LayerManagerDeleteEmptyLayers)
{
    Line(2, {{0, 0}, {1, 1}});
    Line(9, {{0, 0}, {1, 1}});
    TLayerDlg& d = Show();
    d.Action(QStringLiteral("&Usuń puste warstwy"))->trigger();
    EXPECT_EQ(Texts(d), (QStringList{"0", "Drogi"}));
    EXPECT_EQ(MapObjects->Count(), 2);
}

// Clearing a layer empties it in one undo step; the layer stays.
TEST_F(LayerManagerTest, LayerManagerClearLayerAndUndo)
{
    Line(2, {{0, 0}, {1, 1}});
    Line(1, {{0, 0}, {1, 1}});
    Line(2, {{0, 0}, {2, 1}});
    TLayerDlg& d = Show();
    d.SetCurrent(2);
    prompt.ExpectYesNo(QStringLiteral("Wszystkie elementy z warstwy Drogi zostaną usunięte, kontynuować?"), true);
    d.ClearLayer();
    EXPECT_EQ(LayersOfObjects(), (std::vector<unsigned>{1}));
    EXPECT_EQ(d.Count(), 4);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 3);
    EXPECT_EQ(CountLayerObjects(2), 2);
}

// Group edit: no colour chosen, or white chosen, leaves the objects'
// colours; a colour and a width chosen reach every selected layer's objects.
TEST_F(LayerManagerTest, LayerManagerGroupEditColours)
{
    T_Line* a = Line(1, {{0, 0}, {1, 1}}, clRed);
    T_Line* b = Line(2, {{0, 0}, {1, 1}}, clBlue);
    T_Line* c = Line(3, {{0, 0}, {1, 1}}, clGreen);
    struct Case {
        const char* name;
        int colour; // palette entry, -1 for none
        int width;  // width entry, -1 for none
        TColor expectA, expectB;
        double widthA;
    };
    const int white = int(std::find(PaletteColors.begin(), PaletteColors.end(), RGBColor(255, 255, 255)) -
                          PaletteColors.begin());
    const Case cases[] = {
        {"nothing chosen", -1, -1, clRed, clBlue, 1.3},
        {"white chosen", white, -1, clRed, clBlue, 1.3},
        {"colour and width", 8, 4, PaletteColors[8], PaletteColors[8], LineWidths[4]},
    };
    for (const Case& k : cases) {
        TLayerDlg& d = Show();
        d.LayerListLb->item(1)->setSelected(true);
        d.LayerListLb->item(2)->setSelected(true);
        ModalDialogRunner() = [&k](QDialog& dlg) {
            auto* e = qobject_cast<TEditLayerDlg*>(&dlg);
            EXPECT_FALSE(e->NameEd->isVisible());
            if (k.colour >= 0) {
                e->ColorCbx->setCurrentIndex(k.colour);
                e->ColorCbxChange();
            }
            if (k.width >= 0) {
                e->WidthCb->setCurrentIndex(k.width);
                e->WidthChanged = true;
            }
            e->OKBtn->click();
            return dlg.result();
        };
        prompt.ExpectYesNo(QStringLiteral("Czy zmieniać też czcionkę tekstów?"), false);
        d.GroupEdit();
        EXPECT_EQ(a->Color(), k.expectA) << k.name;
        EXPECT_EQ(b->Color(), k.expectB) << k.name;
        EXPECT_EQ(c->Color(), clGreen) << k.name;
        EXPECT_DOUBLE_EQ(a->Width, k.widthA) << k.name;
        EXPECT_DOUBLE_EQ(c->Width, 1.3) << k.name;
        EXPECT_TRUE(EditLayerDlg().NameEd->isVisibleTo(&EditLayerDlg())) << k.name;
        d.FormClose();
    }
    // Undo puts the stored states back in the objects' places.
    UndoList->Undo();
    std::map<unsigned, TColor> colours;
    for (const T_Node* n : *MapObjects)
        colours[n->LayerNumber] = n->Color();
    EXPECT_EQ(colours, (std::map<unsigned, TColor>{{1, clRed}, {2, clBlue}, {3, clGreen}}));
}

// The objects follow the list's layer order; objects of a layer in no item
// come last in their order; the map counts as changed, with no undo step.
TEST_F(LayerManagerTest, LayerManagerSortObjectsByLayerOrder)
{
    Line(1, {{0, 0}, {1, 1}});
    Line(9, {{0, 0}, {1, 2}});
    Line(3, {{0, 0}, {1, 3}});
    Line(0, {{0, 0}, {1, 4}});
    Line(1, {{0, 0}, {1, 5}});
    Line(3, {{0, 0}, {1, 6}});
    Line(7, {{0, 0}, {1, 7}});
    std::vector<const T_Node*> before(MapObjects->begin(), MapObjects->end());
    MapModified = false;
    const bool couldUndo = UndoList->CanUndo();
    TLayerDlg& d = Show();
    d.SetCurrent(3);
    d.MoveFirst(); // 0, Rzeki, Budynki, Drogi
    d.Action(QStringLiteral("Sortuj &obiekty wg. kolejności warstw"))->trigger();
    EXPECT_EQ(LayersOfObjects(), (std::vector<unsigned>{0, 3, 3, 1, 1, 9, 7}));
    std::vector<const T_Node*> after(MapObjects->begin(), MapObjects->end());
    EXPECT_EQ(after, (std::vector<const T_Node*>{before[3], before[2], before[5], before[0], before[4], before[1],
                                                 before[6]}));
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(form->ModifiedPanel->text(), QStringLiteral("Zmodyfikowany"));
    EXPECT_EQ(UndoList->CanUndo(), couldUndo);
}

// The visibility file: one key per item as the list writes it (sub-layer
// and lock included), read by python; other sections stay. Read back, a key
// that no longer matches gives the item's selection state.
TEST_F(LayerManagerTest, LayerManagerVisibilityFile)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    MapLayers->Items(0)->SubLayer = 2;
    MapLayers->Items(0)->Freezed = true;
    MapLayers->Items(2)->Name = QStringLiteral("Łąki");
    MapLayers->Items(1)->Hide();
    const QString file = home->File(QStringLiteral("widok.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Inne]\r\nklucz=5\r\n[LayerNames]\r\nStara=1\r\n");
    }
    TLayerDlg& d = Show();
    EXPECT_EQ(Texts(d), (QStringList{"0", "Budynki podw.2 *", "Drogi", "Łąki"}));
    prompt.ExpectSaveFile(file);
    d.Action(QStringLiteral("&Zapisz stan widoczności do pliku"))->trigger();

    int rc = -1;
    const QByteArray json = RunCommand(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import configparser, json, sys\n"
                        "c = configparser.ConfigParser(interpolation=None)\n"
                        "c.optionxform = str\n"
                        "c.read(sys.argv[1], encoding='cp1250')\n"
                        "json.dump({s: dict(c[s]) for s in c.sections()}, sys.stdout)\n"),
         file},
        QByteArray(), &rc);
    ASSERT_EQ(rc, 0) << json.constData();
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o.value(QStringLiteral("Inne")).toObject().value(QStringLiteral("klucz")).toString(), QStringLiteral("5"));
    const QJsonObject names = o.value(QStringLiteral("LayerNames")).toObject();
    EXPECT_EQ(names.keys(), (QStringList{"Budynki podw.2 *", "Drogi", "Łąki"}));
    EXPECT_EQ(names.value(QStringLiteral("Budynki podw.2 *")).toString(), QStringLiteral("1"));
    EXPECT_EQ(names.value(QStringLiteral("Drogi")).toString(), QStringLiteral("0"));
    EXPECT_EQ(names.value(QStringLiteral("Łąki")).toString(), QStringLiteral("1"));

    // Everything turned over; Budynki unlocked, so its key is gone and its
    // selection (selected, so ticked) decides.
    d.ReverseBtnClick();
    d.SetCurrent(1);
    d.ToggleLock();
    d.LayerListLb->clearSelection();
    d.LayerListLb->item(1)->setSelected(true);
    d.SetChecked(1, false);
    prompt.ExpectOpenFile(file);
    d.Action(QStringLiteral("Odczyt widoczności warstw z pliku"))->trigger();
    EXPECT_EQ(Texts(d), (QStringList{"0", "Budynki podw.2", "Drogi", "Łąki"}));
    EXPECT_TRUE(d.Checked(1));
    EXPECT_FALSE(d.Checked(2));
    EXPECT_TRUE(d.Checked(3));
}

// Show and hide by pattern, the pattern remembered.
TEST_F(LayerManagerTest, LayerManagerShowHideByPattern)
{
    TLayerDlg& d = Show();
    prompt.ExpectInput(QStringLiteral("Wyłącz wszystkie warstwy o nazwie typu:"), QStringLiteral("*i"));
    d.LayerOffBtn->click();
    EXPECT_EQ(std::vector<bool>({d.Checked(1), d.Checked(2), d.Checked(3)}), std::vector<bool>({false, false, false}));
    prompt.ExpectInput(QStringLiteral("Włącz wszystkie warstwy o nazwie typu:"), QStringLiteral("?rogi"));
    d.LayerOnBtn->click();
    EXPECT_EQ(std::vector<bool>({d.Checked(1), d.Checked(2), d.Checked(3)}), std::vector<bool>({false, true, false}));
    EXPECT_TRUE(d.Checked(0));
}

// The statistics of a layer: its objects, the lengths of its lines and the
// areas of its closed lines, as GDAL's SQLite functions sum them (no
// reference system, so nothing is reduced).
TEST_F(LayerManagerTest, LayerManagerStatisticsAgainstGdal)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo missing";
    SeparatorGuard sep(QLatin1Char('.'));
    Cfg.Strefa65 = 0;
    const std::vector<std::vector<std::pair<double, double>>> lines = {
        {{100.5, 200.25}, {130.75, 260.5}, {170.125, 240.0}},
        {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}},
        {{500, 500}, {560.5, 512.25}, {530, 580.75}, {500, 500}},
        {{-20, 7}, {-3.5, 19.25}},
    };
    QString lineCsv = QStringLiteral("id,WKT\n"), polyCsv = QStringLiteral("id,WKT\n");
    int id = 0;
    for (const auto& pts : lines) {
        auto* line = new T_Line(pts.front().first, pts.front().second, 1, clBlack, 0, 1.3);
        QStringList xy;
        for (auto [x, y] : pts) {
            line->AddPoint(x, y);
            xy << QStringLiteral("%1 %2").arg(x, 0, 'f', 6).arg(y, 0, 'f', 6);
        }
        line->SetExtends();
        AddWithoutUndo(line);
        ++id;
        lineCsv += QStringLiteral("%1,\"LINESTRING (%2)\"\n").arg(id).arg(xy.join(QStringLiteral(", ")));
        if (pts.front() == pts.back())
            polyCsv += QStringLiteral("%1,\"POLYGON ((%2))\"\n").arg(id).arg(xy.join(QStringLiteral(", ")));
    }
    Line(2, {{0, 0}, {1000, 0}});
    MapObjects->Add(new T_Text(5, 5, 0, 182, TFont(), QStringLiteral("opis"), 1, clBlack));
    const auto write = [this](const QString& name, const QString& text) {
        QFile f(home->File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return f.fileName();
    };
    const auto gdalSum = [](const QString& file, const QString& layer, const QString& function) {
        int rc = -1;
        const QByteArray out = RunCommand(
            QStringLiteral("ogrinfo"),
            {QStringLiteral("-ro"), QStringLiteral("-q"), QStringLiteral("-dialect"), QStringLiteral("SQLite"),
             QStringLiteral("-sql"),
             QStringLiteral("SELECT SUM(%1(GEOMETRY)) AS s FROM %2").arg(function, layer), file},
            QByteArray(), &rc);
        EXPECT_EQ(rc, 0) << out.constData();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("s \\(Real\\) = ([-0-9.eE+]+)"))
                                              .match(QString::fromUtf8(out));
        EXPECT_TRUE(m.hasMatch()) << out.constData();
        return m.captured(1).toDouble();
    };
    const double length = gdalSum(write(QStringLiteral("linie.csv"), lineCsv), QStringLiteral("linie"),
                                  QStringLiteral("ST_Length"));
    const double area = gdalSum(write(QStringLiteral("poligony.csv"), polyCsv), QStringLiteral("poligony"),
                                QStringLiteral("ST_Area"));
    ASSERT_GT(length, 0);
    ASSERT_GT(area, 0);

    TLayerDlg& d = Show();
    d.SetCurrent(1);
    prompt.ExpectMessage(QStringLiteral("Na  warstwie Budynki jest 5 elementów, suma długości elementów liniowych = ") +
                         QString::number(length, 'f', 2) + QStringLiteral(", suma pól = ") +
                         QString::number(area, 'f', 2));
    d.Action(QStringLiteral("Statystyka - &ile obiektów na warstwie?"))->trigger();
}

// The statistics name the layer itself, not the list's text with its
// sub-layer and lock mark ("Budynki podw.2 *").
TEST_F(LayerManagerTest, LayerManagerStatisticsNameThePlainLayer)
{
    Cfg.Strefa65 = 0;
    MapLayers->Add(new T_Layer(4, QStringLiteral("Ogrodzenia"), clRed, 0, 1.3, 2, true));
    Line(4, {{0, 0}, {3, 4}});
    TLayerDlg& d = Show();
    int row = -1;
    for (int i = 0; i < d.Count(); ++i)
        if (d.LayerListLb->item(i)->text() == QStringLiteral("Ogrodzenia podw.2 *"))
            row = i;
    ASSERT_GE(row, 0) << Texts(d).join(QLatin1Char('|')).toStdString();
    d.SetCurrent(row);
    SeparatorGuard sep(QLatin1Char('.'));
    prompt.ExpectMessage(QStringLiteral(
        "Na  warstwie Ogrodzenia jest 1 elementów, suma długości elementów liniowych = 5.00, suma pól = 0.00"));
    d.Action(QStringLiteral("Statystyka - &ile obiektów na warstwie?"))->trigger();
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
}

// What the user does in "Warstwy" after "Edytuj": the map counts as
// changed, and the layer takes the new name, only when the manager's own
// OK puts the edit in; the edit's OK alone, or a manager left by Escape or
// "Anuluj", leaves the map as it was and the status bar blank.
TEST_F(LayerManagerTest, LayerEditModifiedOnlyWhenChanged)
{
    const struct {
        const char* name;
        bool editOk;  // the edit dialog's OK, else its Cancel
        bool objects; // "Tak" to changing the layer's objects
        Leave leave;
        bool modified;
        QString layerName;
    } cases[] = {
        {"renamed, objects kept, Escape", true, false, Leave::Escape, false, QStringLiteral("Drogi")},
        {"renamed, objects kept, Anuluj", true, false, Leave::Cancel, false, QStringLiteral("Drogi")},
        {"edit cancelled, Escape", false, false, Leave::Escape, false, QStringLiteral("Drogi")},
        {"renamed, objects kept, OK", true, false, Leave::Ok, true, QStringLiteral("Ulice")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapLayers->FindNumber(2)->Name = QStringLiteral("Drogi");
        ActiveLayer = 2;
        MapModified = false;
        form->UpdateModifiedPanel();
        if (c.editOk)
            prompt.ExpectYesNo(QStringLiteral("Zmienić atrybuty"), c.objects);
        ModalDialogRunner() = [&c](QDialog& d) {
            if (auto* e = dynamic_cast<TEditLayerDlg*>(&d)) {
                e->NameEd->setText(QStringLiteral("Ulice"));
                (c.editOk ? e->OKBtn : e->CancelBtn)->click();
                return e->result();
            }
            auto* m = dynamic_cast<TLayerDlg*>(&d);
            if (!m) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            m->SetCurrent(2);
            m->EditBtn->click();
            LeaveBy(*m, c.leave);
            return m->result();
        };
        form->Menus->Click(QStringLiteral("LayerItem"));
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(MapLayers->FindNumber(2)->Name, c.layerName);
        EXPECT_EQ(MapModified, c.modified);
        EXPECT_EQ(form->ModifiedPanel->text(), c.modified ? QStringLiteral("Zmodyfikowany") : QString());
    }
}

namespace {

// The map's objects as the user would compare them: in their order, each
// its layer, colour, line look and first vertex.
QStringList ObjectsSeen()
{
    QStringList seen;
    for (const T_Node* n : *MapObjects) {
        QString s = QStringLiteral("%1 c%2").arg(n->LayerNumber).arg(n->Color());
        if (const auto* l = dynamic_cast<const T_Line*>(n))
            s += QStringLiteral(" w%1 k%2 n%3 (%4,%5)")
                     .arg(l->Width)
                     .arg(l->LineCode)
                     .arg(l->Count())
                     .arg(l->GetPoint(0).X)
                     .arg(l->GetPoint(0).Y);
        seen << s;
    }
    return seen;
}

} // namespace

// What "Warstwy" did to the objects while it was open (the layer edit's
// "Tak", the group edit, the attributes of the ticked layers, a layer
// deleted or cleared, the objects sorted) is taken back, on screen and in
// the data, by "Anuluj" or Escape: the objects as they were and in their
// order, the map unmodified, nothing left to undo or redo. OK keeps it all
// as one undo step, which one Ctrl+Z takes back whole.
TEST_F(LayerManagerTest, LayerManagerCancelTakesBackObjects)
{
    const auto editToGreen = [](TEditLayerDlg& e) {
        e.ColorCbx->setCurrentIndex(3); // "Zielony"
        e.ColorCbxChange();
        e.OKBtn->click();
    };
    const struct {
        const char* name;
        std::function<void(TLayerDlg&)> act;
        std::function<void()> expect; // questions asked on the way
        unsigned backOnZero = 0;      // the layer whose objects undo gives "0"
    } ops[] = {
        {"Edytuj, Zielony, Tak",
         [](TLayerDlg& m) {
             m.SetCurrent(1);
             m.EditBtn->click();
         },
         [this] { prompt.ExpectYesNo(QStringLiteral("Zmienić atrybuty"), true); }},
        {"Edytuj on two layers",
         [](TLayerDlg& m) {
             m.SetCurrent(1);
             m.EditBtn->click();
             m.SetCurrent(2);
             m.EditBtn->click();
         },
         [this] {
             prompt.ExpectYesNo(QStringLiteral("Zmienić atrybuty"), true);
             prompt.ExpectYesNo(QStringLiteral("Zmienić atrybuty"), true);
         }},
        {"group edit",
         [](TLayerDlg& m) {
             m.SelectAllItems();
             m.GroupEdit();
         },
         [this] { prompt.ExpectYesNo(QStringLiteral("czcionkę"), false); }},
        {"attributes of the ticked",
         [](TLayerDlg& m) { m.AdjustTickedAttributes(); },
         [this] { prompt.ExpectYesNo(QStringLiteral("czcionkę"), false); }},
        {"layer deleted",
         [](TLayerDlg& m) {
             m.SetCurrent(1);
             m.DeleteLayer();
         },
         [] {}, 1},
        {"layer cleared, then sorted",
         [](TLayerDlg& m) {
             m.SetCurrent(3);
             m.MoveFirst();
             m.ClearLayer();
             m.SortObjects();
         },
         [this] { prompt.ExpectYesNo(QStringLiteral("zostaną usunięte"), true); }},
    };
    for (const auto& op : ops) {
        for (const Leave leave : {Leave::Escape, Leave::Cancel, Leave::Ok}) {
            SCOPED_TRACE(std::string(op.name) + (leave == Leave::Ok ? " OK" : leave == Leave::Cancel ? " Anuluj" : " Esc"));
            // The layers as the fixture made them: an OK may have changed them.
            MapLayers->Clear();
            MapLayers->Add(new T_Layer(1, QStringLiteral("Budynki"), clRed, 0, 1.3, 0, false));
            MapLayers->Add(new T_Layer(2, QStringLiteral("Drogi"), clBlue, 0, 1.3, 0, false));
            MapLayers->Add(new T_Layer(3, QStringLiteral("Rzeki"), clGreen, 0, 1.3, 0, false));
            MapObjects->RemoveList();
            Line(1, {{0, 0}, {10, 0}});
            Line(3, {{0, 9}, {10, 9}}, clBlue);
            Line(1, {{0, 3}, {10, 3}});
            Line(2, {{0, 6}, {10, 6}}, clRed);
            Line(3, {{0, 12}, {10, 12}});
            UndoList->Clear();
            MapModified = false;
            ActiveLayer = 1;
            form->UpdateModifiedPanel();
            const QStringList before = ObjectsSeen();
            op.expect();
            ModalDialogRunner() = [&](QDialog& d) {
                if (auto* e = dynamic_cast<TEditLayerDlg*>(&d)) {
                    editToGreen(*e);
                    return e->result();
                }
                auto* m = dynamic_cast<TLayerDlg*>(&d);
                if (!m) {
                    ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                    return int(QDialog::Rejected);
                }
                op.act(*m);
                EXPECT_NE(ObjectsSeen(), before) << "the operation changed no object";
                LeaveBy(*m, leave);
                return m->result();
            };
            form->Menus->Click(QStringLiteral("LayerItem"));
            EXPECT_TRUE(prompt.Done());
            if (leave != Leave::Ok) {
                EXPECT_EQ(ObjectsSeen(), before);
                EXPECT_FALSE(MapModified);
                EXPECT_EQ(form->ModifiedPanel->text(), QString());
                EXPECT_FALSE(UndoList->CanUndo());
                EXPECT_FALSE(UndoList->CanRedo());
                EXPECT_EQ(ActiveLayer, 1u);
                continue;
            }
            const QStringList after = ObjectsSeen();
            EXPECT_NE(after, before);
            EXPECT_TRUE(MapModified);
            ASSERT_TRUE(UndoList->CanUndo());
            UndoList->Undo();
            QStringList undone = ObjectsSeen(), original = before;
            if (op.backOnZero != 0)
                for (QString& o : original)
                    if (o.startsWith(QString::number(op.backOnZero) + QLatin1Char(' ')))
                        o.replace(0, QString::number(op.backOnZero).size(), QStringLiteral("0"));
            // An undo brings the objects back; their order is the sort's
            // (which no undo takes back) or the undo's own.
            undone.sort();
            original.sort();
            EXPECT_EQ(undone, original);
            EXPECT_FALSE(UndoList->CanUndo()) << "OK left more than one undo step";
        }
    }
}
