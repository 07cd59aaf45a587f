/*
 * Runs the dialog that inserts table points into the map or refreshes the map's points from the
 * table. MakeTable writes a point table into a temporary folder and points the main form at it,
 * and the tests then put objects into MapObjects. Choose shows the dialog in one of its two modes
 * while a lambda plays the user, working on its source and destination lists. Results are read
 * back from the map, the undo list and the dialog's counters. Dialogs opened from within another
 * one get their part through On, keyed by class.
 */
#include "MainFormFixture.h"

#include "document/tables/PointTable.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/TablePoints.h"
#include "geodesy/points/ZentrixTable.h"
#include "geodesy/points/window/DlgPrzesiewanie.h"
#include "geodesy/points/window/GetPntDlg.h"
#include "geodesy/points/window/PointsDlg.h"
#include "platform/DecimalSeparator.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <functional>
#include <map>

namespace {

// The order of the members is the order of the braces in MakeTable calls: {"7", 100, 200, 5.5,
// "K1", 0} is number, X, Y, height, code and type.
struct TRow {
    const char* Nr;
    double X, Y, H;
    const char* Code;
    int Type;
};

class GetPntDlgTest : public MainFormTest {
protected:
    // The separator is saved and set to a point before Start, because texts such as "100.5" and
    // the messages about bad numbers depend on it. The folder exists but holds no table until
    // MakeTable is called.
    void SetUp() override
    {
        MainFormTest::SetUp();
        separator = GetDecimalSeparator();
        SetDecimalSeparator(QLatin1Char('.'));
        folder = home->File("tabela");
        ASSERT_TRUE(QDir().mkpath(folder));
        Start();
    }
    void TearDown() override
    {
        // The installed runner holds this fixture's pointer and its plays refer to locals of the
        // test body, so it goes before anything else is taken down.
        ModalDialogRunner() = nullptr;
        SetDecimalSeparator(separator);
        MainFormTest::TearDown();
    }
    // A new table of these rows, connected; CodeWidth other than our own
    // 12 stands for a table made elsewhere with a wider CODE.
    void MakeTable(const std::vector<TRow>& Rows, int CodeWidth = 12)
    {
        QString error;
        if (CodeWidth == 12) {
            ASSERT_TRUE(CreatePointTable(folder, error)) << error.toStdString();
        } else {
            // Works on a copy of our own field list and changes only the width of CODE, so the
            // wide table differs from a normal one in nothing else.
            QList<ParadoxTable::FieldDef> fields = PointTableFields();
            for (ParadoxTable::FieldDef& f : fields)
                if (f.name == QLatin1String("CODE"))
                    f.size = CodeWidth;
            ParadoxTable p;
            ASSERT_TRUE(p.Create(folder, T_Point_Table::TableName(), fields, 2)) << p.ErrorText().toStdString();
            p.Close();
        }
        T_Point_Table t;
        t.DatabaseName = folder;
        ASSERT_TRUE(t.Open()) << t.ErrorText().toStdString();
        // Append answers with a negative value on failure. The ASSERT leaves MakeTable at the
        // first bad row, but the calling test goes on.
        for (const TRow& r : Rows)
            ASSERT_GE(t.Append({{QStringLiteral("NR"), QString::fromLatin1(r.Nr)},
                                {QStringLiteral("X"), r.X},
                                {QStringLiteral("Y"), r.Y},
                                {QStringLiteral("H"), r.H},
                                {QStringLiteral("CODE"), QString::fromLatin1(r.Code)},
                                {QStringLiteral("TYPE"), r.Type}}),
                      0)
                << t.ErrorText().toStdString();
        t.Close();
        // Only the folder is set and the table stays closed. Opening it is left to the dialogs,
        // and some tests check that it is open while the chooser shows and closed afterwards.
        form->GetPointTb.DatabaseName = folder;
    }
    // The user's part in each kind of dialog shown modally.
    // (The runner is installed once: a dialog may set the part of another
    // while the runner runs.)
    template <class D>
    void On(std::function<int(D&)> Play)
    {
        // The key is the exact class, so a second call for the same class replaces the earlier
        // part, while parts for other classes remain. Tests use this to change the answer between
        // showings.
        plays[&D::staticMetaObject] = [Play](QDialog& d) { return Play(static_cast<D&>(d)); };
        if (ModalDialogRunner())
            return;
        ModalDialogRunner() = [this](QDialog& d) {
            const auto it = plays.find(d.metaObject());
            if (it == plays.end()) {
                // A dialog with no part is reported and rejected at once, so that a test fails
                // with the class name and does not wait for a user.
                ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            // The dialogs are shared and shown repeatedly, so the result of the previous showing
            // is wiped before the part plays.
            d.setResult(0);
            d.show();
            const auto play = it->second; // the map may change meanwhile
            const int r = play(d);
            d.hide();
            return r;
        };
    }
    // Shows the chooser in a mode; Play does the user's part and answers.
    int Choose(TGetPntFormType Type, std::function<int(TGetPntDlg&)> Play)
    {
        On<TGetPntDlg>(Play);
        TGetPntDlg& d = GetPntDlg();
        // The mode has to be set before the dialog is shown, since the contents of the lists and
        // the visibility of the refresh box depend on it.
        d.FormType = Type;
        return ShowModal(d);
    }
    static QStringList Numbers(const TPointEntries& L)
    {
        QStringList out;
        for (const TPointEntry& e : L)
            out << e.Number;
        return out;
    }
    // Keeps the order of the map's list, so a newly added object comes last. The cast is
    // unchecked: T must be the class that belongs to Tag.
    template <class T>
    std::vector<T*> All(int Tag) const
    {
        std::vector<T*> found;
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == Tag)
                found.push_back(static_cast<T*>(n));
        return found;
    }
    static T_Line* Line(std::initializer_list<std::pair<double, double>> Points)
    {
        // The constructor needs a starting position but adds no vertex for it, which is why the
        // loop passes over the first point again. Two pairs give two vertices, numbered from 0. An
        // empty list is not allowed, as its first element is read here.
        auto* l = new T_Line(Points.begin()->first, Points.begin()->second, 0, clBlack, 1, 1);
        for (const auto& [x, y] : Points)
            l->AddPoint(x, y);
        return l;
    }
    static T_Real_Point At(const T_Line* L, int I) { return L->GetPoint(I); }
    // The objects of the map as the tool dumps them, each record with its
    // vertex lines, without its place in the list, sorted: undo puts
    // restored objects back at the end of the list.
    QStringList DumpObjects(const QString& Name)
    {
        const QString path = home->File(Name);
        EXPECT_TRUE(SaveMapFile(path, MapFileVersion));
        int code = -1;
        const QString dump = QString::fromUtf8(
            RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")), {QStringLiteral("dump"), path, QStringLiteral("--objects")},
                       QByteArray(), &code));
        EXPECT_EQ(code, 0);
        QStringList records;
        // Cuts the leading "object 12 " from a record, since the number is the place in the list
        // and changes after an undo.
        static const QRegularExpression index(QStringLiteral("^object [0-9]+ "));
        for (const QString& line : dump.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("object ")))
                records << QString(line).remove(index);
            else if (line.startsWith(QLatin1String("  ")) && !records.isEmpty())
                records.back() += QLatin1Char('\n') + line;
        }
        records.sort();
        // Two empty dumps would compare equal, so a dump without records counts as a failure.
        EXPECT_FALSE(records.isEmpty());
        return records;
    }

    QChar separator;
    QString folder;
    // Filled by On and read by the one installed runner through this fixture, so an entry added
    // during a showing already holds for the next dialog.
    std::map<const QMetaObject*, std::function<int(QDialog&)>> plays;
};

} // namespace

TEST_F(GetPntDlgTest, GetPntListsStartWithTheMapsKnownPointsAndInsertSkipsOnesInPlace)
{
    MakeTable({{"7", 100, 200, 5.5, "K1", 0}, {"8", 110, 210, 0, "", 0}, {"9", 120, 220, 1, "", 0}});
    // 7 elsewhere, 8 in place, 99 unknown to the table.
    MapObjects->Add(new T_Free_Point("99", 0, 0, 0, "", 0, clBlack));
    // Off by 0.0005 in both directions from the table's 110, 210, which still counts as in place.
    // Point 7 is 200 away in X and in Y, so it is inserted a second time.
    MapObjects->Add(new T_Free_Point("8", 110.0005, 209.9995, 0, "", 0, clBlack));
    MapObjects->Add(new T_Free_Point("7", 300, 400, 0, "", 0, clBlack));
    // The undo list starts empty, so that the single Undo at the end can only take back the
    // insertion.
    UndoList->Clear();
    const int r = Choose(TGetPntFormType::GetPkt, [&](TGetPntDlg& d) {
        EXPECT_TRUE(d.RefreshBox->isHidden());
        EXPECT_TRUE(form->GetPointTb.Active());
        EXPECT_EQ(Numbers(d.Lists.SrcList), QStringList({"9"}));
        // Both numbers known to the map and the table start as chosen, in the order of the map,
        // where 8 was added before 7. The 99 appears in neither list, as the table has no such
        // row.
        EXPECT_EQ(Numbers(d.Lists.DstList), QStringList({"8", "7"}));
        d.OKBtn->click();
        return d.result();
    });
    EXPECT_EQ(r, int(QDialog::Accepted));
    EXPECT_FALSE(form->GetPointTb.Active());
    EXPECT_EQ(GetPntDlg().Inserted, 1);
    auto points = All<T_Free_Point>(otFreePoint);
    // Three points were there and one was added. The old 7 at 300, 400 stays beside the new one,
    // which is last in the list and has the table's values.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[3]->Number, "7");
    EXPECT_DOUBLE_EQ(points[3]->X, 100);
    EXPECT_DOUBLE_EQ(points[3]->Y, 200);
    EXPECT_DOUBLE_EQ(points[3]->Height, 5.5);
    EXPECT_EQ(points[3]->Code, "K1");
    UndoList->Undo();
    EXPECT_EQ(All<T_Free_Point>(otFreePoint).size(), 3u);
}

TEST_F(GetPntDlgTest, GetPntWithoutATableSaysSoAndLeavesTheListsEmpty)
{
    form->GetPointTb.DatabaseName = home->File("brak");
    // Scripted once. A second message, for instance on OK, would be unexpected.
    prompt.ExpectMessage("Najpierw podłącz tabelę - Import z Zentrix");
    MapObjects->Add(new T_Free_Point("7", 0, 0, 0, "", 0, clBlack));
    Choose(TGetPntFormType::GetPkt, [&](TGetPntDlg& d) {
        EXPECT_TRUE(d.Lists.SrcList.empty());
        EXPECT_TRUE(d.Lists.DstList.empty());
        d.OKBtn->click();
        return d.result();
    });
    EXPECT_EQ(All<T_Free_Point>(otFreePoint).size(), 1u);
}

// Refreshing by the three boxes: each row a box setting, what moved.
TEST_F(GetPntDlgTest, GetPntRefreshFollowsItsThreeBoxes)
{
    struct Case {
        bool Free, Symbol, Line;
    };
    // In the first row only the line box is set: the vertex must move although the free point it
    // lies on stays where it was. The second and third rows show that a moved point or symbol does
    // not take the vertex along by itself.
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, true}};
    const QString longCode = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The column is 40 wide so that it holds all 26 letters. The refreshed point is expected to
    // keep the first 20.
    MakeTable({{"7", 100, 200, 12.5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0}}, 40);
    for (const Case& c : cases) {
        MapObjects->RemoveList();
        UndoList->Clear();
        // The pointers are read again after the chooser has closed, so these checks need a refresh
        // that changes the objects in place and does not replace them.
        auto* p = new T_Free_Point("7", 50, 60, 1, "OLD", 0, clBlack);
        auto* s = new T_Symbol("7", 50.2, 60.2, 0, 2, "S1", 0, clBlack);
        // Measured from the point at 50, 60, the second vertex is 0.0004 off on each axis and the
        // third 0.002 off in X, so they lie on either side of the 0.001 limit.
        T_Line* l = Line({{10, 10}, {50.0004, 59.9996}, {50.002, 60}});
        MapObjects->Add(p);
        MapObjects->Add(s);
        MapObjects->Add(l);
        Choose(TGetPntFormType::RefreshPkt, [&](TGetPntDlg& d) {
            EXPECT_FALSE(d.RefreshBox->isHidden());
            d.RefreshFreeCB->setChecked(c.Free);
            d.RefreshSymbolCB->setChecked(c.Symbol);
            d.RefreshLineCB->setChecked(c.Line);
            EXPECT_EQ(Numbers(d.Lists.DstList), QStringList({"7"}));
            d.OKBtn->click();
            return d.result();
        });
        const std::string why = "free " + std::to_string(c.Free) + " symbol " + std::to_string(c.Symbol) + " line "
                                + std::to_string(c.Line);
        EXPECT_DOUBLE_EQ(p->X, c.Free ? 100 : 50) << why;
        EXPECT_DOUBLE_EQ(p->Y, c.Free ? 200 : 60) << why;
        EXPECT_DOUBLE_EQ(p->Height, c.Free ? 12.5 : 1) << why;
        EXPECT_EQ(p->Code, c.Free ? longCode.left(20) : QStringLiteral("OLD")) << why;
        EXPECT_DOUBLE_EQ(s->X, c.Symbol ? 100 : 50.2) << why;
        EXPECT_DOUBLE_EQ(s->Height, c.Symbol ? 12.5 : 2) << why;
        // A refreshed symbol takes position and height from the table but keeps its own code,
        // unlike the free point above.
        EXPECT_EQ(s->Code, "S1") << why;
        // Only the vertex within 0.001 of the point moves.
        EXPECT_DOUBLE_EQ(At(l, 1).X, c.Line ? 100 : 50.0004) << why;
        EXPECT_DOUBLE_EQ(At(l, 1).Y, c.Line ? 200 : 59.9996) << why;
        EXPECT_DOUBLE_EQ(At(l, 2).X, 50.002) << why;
        EXPECT_DOUBLE_EQ(At(l, 0).X, 10) << why;
    }
}

// One table row serves both points numbered 5. Each line touches one of them with one end, at 10,
// 10 and at 20, 20, and that end must follow while the other end stays.
TEST_F(GetPntDlgTest, GetPntRefreshMovesTwoPointsOfOneNumberWithTheirOwnLines)
{
    MakeTable({{"5", 1000, 2000, 0, "", 0}});
    auto* a = new T_Free_Point("5", 10, 10, 0, "", 0, clBlack);
    auto* b = new T_Free_Point("5", 20, 20, 0, "", 0, clBlack);
    T_Line* la = Line({{0, 0}, {10, 10}});
    T_Line* lb = Line({{20, 20}, {30, 30}});
    for (T_Node* n : std::initializer_list<T_Node*>{a, b, la, lb})
        MapObjects->Add(n);
    Choose(TGetPntFormType::RefreshPkt, [&](TGetPntDlg& d) {
        d.OKBtn->click();
        return d.result();
    });
    // The counters are per object moved, not per table row: one row gives two points and two
    // lines.
    EXPECT_EQ(GetPntDlg().Refreshed.Points, 2);
    EXPECT_EQ(GetPntDlg().Refreshed.Lines, 2);
    for (const T_Free_Point* p : {a, b}) {
        EXPECT_DOUBLE_EQ(p->X, 1000);
        EXPECT_DOUBLE_EQ(p->Y, 2000);
    }
    EXPECT_DOUBLE_EQ(At(la, 1).X, 1000);
    EXPECT_DOUBLE_EQ(At(la, 0).X, 0);
    EXPECT_DOUBLE_EQ(At(lb, 0).X, 1000);
    EXPECT_DOUBLE_EQ(At(lb, 1).X, 30);
}

// Points 1 and 2 trade places in the table: each vertex goes with the
// point it lay on, and one Undo gives back every object as it was.
TEST_F(GetPntDlgTest, GetPntRefreshOfSwappedPointsMovesEachVertexOnceAndUndoesExactly)
{
    MakeTable({{"1", 20, 20, 0, "", 0}, {"2", 10, 10, 0, "", 0}});
    auto* p1 = new T_Free_Point("1", 10, 10, 0, "", 0, clBlack);
    auto* p2 = new T_Free_Point("2", 20, 20, 0, "", 0, clBlack);
    // The first two vertices lie on points 1 and 2, the third on neither. Were the moves made one
    // after the other on the live line, the first vertex would go to 20, 20 and then be carried
    // back to 10, 10 with point 2. The checks expect X values of 20, 10 and 30.
    T_Line* l = Line({{10, 10}, {20, 20}, {30, 10}});
    for (T_Node* n : std::initializer_list<T_Node*>{p1, p2, l})
        MapObjects->Add(n);
    UndoList->Clear();
    const QStringList before = DumpObjects("before.tvd");
    Choose(TGetPntFormType::RefreshPkt, [&](TGetPntDlg& d) {
        // Refresh 1 first, then 2 (the order that dragged vertices twice).
        d.Lists.DstList = {{"1", nullptr}, {"2", nullptr}};
        d.OKBtn->click();
        return d.result();
    });
    EXPECT_DOUBLE_EQ(At(l, 0).X, 20);
    EXPECT_DOUBLE_EQ(At(l, 1).X, 10);
    EXPECT_DOUBLE_EQ(At(l, 2).X, 30);
    EXPECT_DOUBLE_EQ(p1->X, 20);
    EXPECT_DOUBLE_EQ(p2->X, 10);
    // Shows that the dump does notice the refresh, without which the equality after Undo would
    // prove nothing.
    EXPECT_NE(DumpObjects("after.tvd"), before);
    UndoList->Undo();
    EXPECT_EQ(DumpObjects("undone.tvd"), before);
}

TEST_F(GetPntDlgTest, GetPntSievingKeepsUnknownNumbersAndTheBoundsAndRefusesABadRectangle)
{
    MakeTable({{"1", 100, 100, 0, "", 0}, {"2", 200, 100, 0, "", 0}, {"3", 150, 300, 0, "", 0},
               {"4", 150, 150, 0, "", 0}});
    // Being in the map as well as in the table, 4 starts on the destination side, so the sieve is
    // tried on both lists.
    MapObjects->Add(new T_Free_Point("4", 150, 150, 0, "", 0, clBlack));
    struct Sieve {
        const char *X1, *Y1, *X2, *Y2;
        const char* Message; // nullptr: sieved
        QStringList Src, Dst;
    };
    // The lists after each row (the lists carry over from row to row).
    const Sieve rows[] = {
        {"100", "0", "50", "500", "Źle podany przedział", {"1", "2", "3", "X"}, {"4", "Y"}},
        {"0", "200", "500", "100", "Źle podany przedział", {"1", "2", "3", "X"}, {"4", "Y"}},
        {"abc", "0", "500", "500", "Nieprawidłowa liczba rzeczywista", {"1", "2", "3", "X"}, {"4", "Y"}},
        {"100", "0", "200", "200", nullptr, {"1", "2", "X"}, {"4", "Y"}},
        {"150", "0", "200", "120", nullptr, {"2", "X"}, {"Y"}},
    };
    Choose(TGetPntFormType::GetPkt, [&](TGetPntDlg& d) {
        // Numbers the table does not know (from a selection file, say).
        d.Lists.SrcList.push_back({"X", nullptr});
        d.Lists.DstList.push_back({"Y", nullptr});
        for (const Sieve& s : rows) {
            // Set while the chooser's own part is running, and replaced for each row. It refers to
            // s, so it must be played within the same turn of the loop.
            On<TDlgPrzesiewanie>([&](TDlgPrzesiewanie& p) {
                p.X1->setText(s.X1);
                p.Y1->setText(s.Y1);
                p.X2->setText(s.X2);
                p.Y2->setText(s.Y2);
                p.OKBtn->click();
                return p.result();
            });
            // The message has to be scripted before the click, because the whole sieving dialog
            // runs inside it.
            if (s.Message)
                prompt.ExpectMessage(QString::fromUtf8(s.Message));
            d.PrzesBtn->click();
            EXPECT_EQ(Numbers(d.Lists.SrcList), s.Src) << s.X1 << " " << s.Y1 << " " << s.X2 << " " << s.Y2;
            EXPECT_EQ(Numbers(d.Lists.DstList), s.Dst) << s.X1 << " " << s.Y1 << " " << s.X2 << " " << s.Y2;
        }
        // The rectangle's fields keep their texts.
        EXPECT_EQ(DlgPrzesiewanie().X1->text(), "150");
        d.CancelBtn->click();
        return d.result();
    });
}

TEST_F(GetPntDlgTest, GetPntCodeAndTypeSelectionsPassOverNumbersNotInTheTable)
{
    MakeTable({{"1", 1, 1, 0, "K1", 2}, {"2", 2, 2, 0, "K1x", 2}, {"3", 3, 3, 0, "K1", 0}, {"4", 4, 4, 0, "", 3}});
    Choose(TGetPntFormType::GetPkt, [&](TGetPntDlg& d) {
        // An unknown number is put at the front, so that the selections meet it before any table
        // row. It must be passed over without ending the search.
        d.Lists.SrcList.insert(d.Lists.SrcList.begin(), {"Z", nullptr});
        prompt.ExpectInput("Podaj kod", "K1");
        d.KodBtn->click();
        // The code must match as a whole: K1 takes rows 1 and 3 but not row 2, whose code is K1x.
        EXPECT_EQ(Numbers(d.Lists.DstList), QStringList({"1", "3"}));
        // The type box offers "1" first, then the last answer.
        prompt.ExpectInput("Podaj typ punktu np: 1", "2");
        d.WyborTypu->trigger();
        // Rows 1 and 2 have type 2, but 1 was already chosen by its code, so only 2 is added, at
        // the end.
        EXPECT_EQ(Numbers(d.Lists.DstList), QStringList({"1", "3", "2"}));
        EXPECT_EQ(d.LastType, "2");
        // An answer that is no whole number gives a message and leaves both lists as the previous
        // selection made them.
        prompt.ExpectInput("Podaj typ punktu", "dwa");
        prompt.ExpectMessage("nie jest prawidłową liczbą całkowitą");
        d.WyborTypu->trigger();
        EXPECT_EQ(Numbers(d.Lists.SrcList), QStringList({"Z", "4"}));
        EXPECT_EQ(Numbers(d.Lists.DstList), QStringList({"1", "3", "2"}));
        d.CancelBtn->click();
        return d.result();
    });
}

TEST_F(GetPntDlgTest, GetPntRangeSelectionKeepsTheTablesOrder)
{
    MakeTable({{"3", 1, 1, 0, "", 0}, {"1", 2, 2, 0, "", 0}, {"2", 3, 3, 0, "", 0}, {"10", 4, 4, 0, "", 0}});
    Choose(TGetPntFormType::GetPkt, [&](TGetPntDlg& d) {
        // The rows were written as 3, 1, 2, 10 and come back ordered by number, with 10 after 3
        // and not after 1 as plain text order would have it.
        EXPECT_EQ(Numbers(d.Lists.SrcList), QStringList({"1", "2", "3", "10"}));
        // The point chooser of the map would take 3 first, by the filter.
        prompt.ExpectInput("Podaj przedział", "3,1 2");
        d.PrzedzialBtn->click();
        // The input names 3 first, but the chosen numbers keep the order of the source list. 10
        // stays behind: asking for 1 does not match it by its first digit.
        EXPECT_EQ(Numbers(d.Lists.DstList), QStringList({"1", "2", "3"}));
        EXPECT_EQ(Numbers(d.Lists.SrcList), QStringList({"10"}));
        d.CancelBtn->click();
        return d.result();
    });
}

TEST_F(GetPntDlgTest, GetPntOpensFromTheTableDialogsButtonsAndTheMenu)
{
    MakeTable({{"7", 100, 200, 0, "", 0}});
    int shown = 0;
    On<TPointsDlg>([&](TPointsDlg& d) {
        // The chooser's part is set from within the table dialog's part, before the buttons that
        // open it. The same part serves both modes and tells them apart by FormType.
        On<TGetPntDlg>([&](TGetPntDlg& g) {
            ++shown;
            EXPECT_EQ(g.RefreshBox->isHidden(), g.FormType == TGetPntFormType::GetPkt);
            g.IncAllBtn->click();
            g.OKBtn->click();
            return g.result();
        });
        d.NaMapeBtn->click();
        // The grid shows the table again.
        EXPECT_TRUE(form->GetPointTb.Active());
        EXPECT_EQ(d.PointsDBG->model()->rowCount(), 1);
        d.UpdateBtn->click();
        EXPECT_EQ(GetPntDlg().FormType, TGetPntFormType::RefreshPkt);
        d.OKBtn->click();
        return d.result();
    });
    ShowModal(PointsDlg());
    // One showing for each of the two buttons. A button that opened nothing would otherwise go
    // unnoticed, as the checks inside the part would not run.
    EXPECT_EQ(shown, 2);
    // The first showing inserts point 7 and the second refreshes it, so the map must end with one
    // point and not two.
    ASSERT_EQ(All<T_Free_Point>(otFreePoint).size(), 1u);

    // Replaces the chooser's part from above, so the menu command is answered with Cancel.
    On<TGetPntDlg>([&](TGetPntDlg& g) {
        ++shown;
        EXPECT_EQ(g.FormType, TGetPntFormType::GetPkt);
        g.CancelBtn->click();
        return g.result();
    });
    // Runs the command by its name, as the menu would, without going through the table dialog. The
    // count of 3 confirms that the chooser came up.
    form->Menus->Run(QStringLiteral("ImportToMapItemClick"));
    EXPECT_EQ(shown, 3);
}
