/*
 * Drives a chooser of map points without its window: points go into the global map list, Fill()
 * loads the source list, and selecting calls move entries between SrcList and DstList, whose
 * numbers are then compared as string lists. Order matters as much as content, since a chosen list
 * keeps the order in which points were taken. Fill() comes first, because selections draw on what
 * it has listed. The cases cover ranges, patterns, index moves, marking order, sorting, selection
 * files and a second Fill() after the map has changed.
 */
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/points/PointChooser.h"
#include "support/TestSupport.h"

#include <QFile>

namespace {

class PointChooser : public GlobalStateTest {
protected:
    // The map list takes the new point, and the returned pointer is only borrowed. X grows with
    // the number of objects already there, so points added one after another do not coincide.
    T_Free_Point* AddPoint(const QString& number, const QString& code = QString())
    {
        auto* p = new T_Free_Point(number, 100 + MapObjects->Count(), 200, 0, code, 0, clBlack);
        MapObjects->Add(p);
        return p;
    }
    void AddPoints(const QStringList& numbers)
    {
        for (const QString& n : numbers)
            AddPoint(n);
    }
    // Both overloads reduce a list to its numbers in list order, so one comparison checks
    // membership and order together.
    static QStringList Numbers(const TPointEntries& list)
    {
        QStringList out;
        for (const TPointEntry& e : list)
            out << e.Number;
        return out;
    }
    static QStringList Numbers(const std::vector<T_Free_Point*>& points)
    {
        QStringList out;
        for (const T_Free_Point* p : points)
            out << p->Number;
        return out;
    }
    TPointChooser c;
};

} // namespace

TEST_F(PointChooser, FillListsEveryFreePointInMapOrder)
{
    AddPoints({"7", "3", "12a"});
    MapObjects->Add(new T_Free_Point("", 1, 1, 0, "", 3, clBlack)); // no number, other layer
    c.Fill();
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"7", "3", "12a", ""}));
    EXPECT_TRUE(c.DstList.empty());
}

// Items separated by commas are worked through from left to right, and a pair separated by a space
// is a range with both ends included. Within a range the points come out ascending: "1 10,30 60"
// over 70, 40, 35, 5 takes 5 first, then 35 and 40, and leaves 70. Spaces around an item do not
// count, and an empty item selects nothing.
TEST_F(PointChooser, RangeSelectionTakesFittingNumbersInFilterItemOrder)
{
    struct Case {
        QStringList points;
        QString filter;
        QStringList chosen;
        QStringList left;
    };
    const Case cases[] = {
        {{"5", "35", "40", "70"}, "1 10,30 60", {"5", "35", "40"}, {"70"}},
        // Points listed downwards still come out by the filter's items.
        {{"70", "40", "35", "5"}, "1 10,30 60", {"5", "35", "40"}, {"70"}},
        {{"2", "7", "35", "8"}, "2,7,35", {"2", "7", "35"}, {"8"}},
        {{"2", "7", "35", "8"}, "35,7,2", {"35", "7", "2"}, {"8"}},
        {{"2", "7", "35"}, " 35 , 2 ", {"35", "2"}, {"7"}},
        // Bounds beginning with letters: leading number 0, then as text.
        {{"A1", "A5", "A9", "A10", "B1", "5"}, "A1 A9", {"A1", "A10", "A5", "A9"}, {"B1", "5"}},
        // A point fitting two items belongs to the first.
        {{"12", "15", "3"}, "10 20,12", {"12", "15"}, {"3"}},
        {{"12", "15", "3"}, "12,10 20", {"12", "15"}, {"3"}},
        {{"1", "2"}, ",", {}, {"1", "2"}},
    };
    for (const Case& k : cases) {
        // Map and chooser are both reset for each case. Fill() keeps earlier choices whose points
        // still stand, so a chooser carried over would bring its old state into the next case.
        MapObjects->RemoveList();
        c = TPointChooser();
        AddPoints(k.points);
        c.Fill();
        c.SelectRange(k.filter);
        EXPECT_EQ(Numbers(c.DstList), k.chosen) << k.filter.toStdString();
        EXPECT_EQ(Numbers(c.SrcList), k.left) << k.filter.toStdString();
    }
}

TEST_F(PointChooser, RangeSelectionAppendsAfterWhatIsChosen)
{
    AddPoints({"1", "20", "5", "30"});
    c.Fill();
    // Indexes refer to SrcList as it stands at the call, so 2 is the third point, numbered 5. It
    // stays in front, and the range selection adds 30, 1 and 20 behind it.
    c.Include({2}); // 5
    c.SelectRange("30,1 20");
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"5", "30", "1", "20"}));
}

TEST_F(PointChooser, NumberAndCodePatterns)
{
    AddPoint("12", "K1");
    AddPoint("120", "k1");
    AddPoint("12a", "K12");
    AddPoint("112", "X");
    AddPoint("12A", "");
    c.Fill();
    // The pattern must fit the whole number: 112 contains 12 but does not begin with it, so it
    // stays out.
    c.SelectPattern("12*");
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"12", "120", "12a", "12A"}));
    c.ExcludeAll();
    // Letter case counts, so 12A is not taken here.
    c.SelectPattern("*a");
    EXPECT_EQ(Numbers(c.DstList), QStringList{"12a"});
    c.ExcludeAll();
    c.SelectCode("K1*");
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"12", "12a"}));
    // The question mark stands for exactly one character. K1 fits too but is already chosen, so
    // only the point with code k1, number 120, is appended.
    c.SelectCode("?1");
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"12", "12a", "120"}));
}

TEST_F(PointChooser, MovesKeepListOrder)
{
    AddPoints({"a", "b", "c", "d", "e"});
    c.Fill();
    // A repeated index counts once and indexes outside the list are ignored. The rest are taken in
    // list order, not call order, which gives b, d rather than d, b.
    c.Include({3, 1, 3, 99, -1});
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"b", "d"}));
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"a", "c", "e"}));
    c.IncludeAll();
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"b", "d", "a", "c", "e"}));
    // Positions 0 and 4 of b, d, a, c, e are b and e. They return to the source list, leaving d,
    // a, c for the moves below.
    c.Exclude({0, 4});
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"b", "e"}));
    c.MoveChosen(2, 0);
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"c", "d", "a"}));
    // A target past the end means the last place.
    c.MoveChosen(0, 10);
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"d", "a", "c"}));
}

TEST_F(PointChooser, ReopeningDropsDeletedAndRenamedPoints)
{
    AddPoints({"1", "2", "3", "4"});
    // This pointer serves only for the address comparison in RemoveWhere. Once the point is freed
    // it must not be followed.
    T_Free_Point* two = static_cast<T_Free_Point*>(MapObjects->GetItems(1));
    T_Free_Point* three = static_cast<T_Free_Point*>(MapObjects->GetItems(2));
    c.Fill();
    c.SelectRange("4,2,3,1");
    EXPECT_EQ(Numbers(c.Chosen()), (QStringList{"4", "2", "3", "1"}));

    // While the chooser is closed: one point leaves the map (and is freed),
    // another is renumbered, a new one arrives.
    MapObjects->RemoveWhere([two](T_Node& n) { return &n == two; });
    // A changed number ends the earlier choice although the object still exists. Fill() then lists
    // it among the source points under its new number.
    three->Number = "33";
    AddPoint("5");
    // The caller asking before the next showing is not handed the gone one.
    EXPECT_EQ(Numbers(c.Chosen()), (QStringList{"4", "1"}));

    c.Fill();
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"4", "1"}));
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"33", "5"}));
}

TEST_F(PointChooser, MarkedPointsFollowTheMarkingOrder)
{
    AddPoints({"a", "b", "c", "d", "e"});
    auto pt = [](int i) { return static_cast<T_Free_Point*>(MapObjects->GetItems(i)); };
    pt(3)->Selected = true;
    pt(3)->ClickCount = 1;
    pt(0)->Selected = true;
    pt(0)->ClickCount = 3;
    pt(4)->Selected = true;
    pt(4)->ClickCount = 2;
    c.Fill();
    // SelectMarked() replaces the choice instead of adding to it. The b chosen here returns to the
    // end of the source list, which is why c, b is expected rather than b, c.
    c.Include({1}); // goes back first
    c.SelectMarked();
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"d", "e", "a"}));
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"c", "b"}));
    // Equal counts: the later point of the map first, as inserting each
    // before the first not marked earlier gives.
    pt(2)->Selected = true;
    // Taken in map order the counts are a 3, c 2, d 1, e 2. So c goes before a, d before c, and e
    // before c as the first count not below its own, giving d, e, c, a.
    pt(2)->ClickCount = 2;
    c.SelectMarked();
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"d", "e", "c", "a"}));
}

TEST_F(PointChooser, SortByLeadingNumberThenText)
{
    AddPoints({"10", "9a", "A2", "9", "100", "A10", "09", "ź", "z"});
    c.Fill();
    TPointChooser::Sort(c.SrcList);
    // Leading 0 first (then Windows-1250 bytes: 'A' < 'z' < 'ź'), "09" and
    // "9" share the leading 9 and sort as text.
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"A10", "A2", "z", "ź", "09", "9", "9a", "10", "100"}));
}

TEST_F(PointChooser, SelectionFilesRoundTrip)
{
    AddPoints({"1", "2", "3", "2", "Łąka"});
    c.Fill();
    // Include gives 2, Łąka in list order. The move then reverses them, so the file shows that the
    // chosen order is what gets saved.
    c.Include({4, 1});
    c.MoveChosen(1, 0);
    ASSERT_EQ(Numbers(c.DstList), (QStringList{"Łąka", "2"}));
    const QString file = home->File("wybor.txt");
    QString error;
    ASSERT_TRUE(c.SaveSelection(file, error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One number stands on each line, ended by CR LF, in Windows-1250, where Ł is A3 and ą is B9.
    EXPECT_EQ(f.readAll(), QByteArray("\xa3\xb9ka\r\n2\r\n"));
    f.close();

    // A file listing a number twice takes both points of that number, and
    // lines naming nothing are passed over.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("3\r\nnone\r\n2\r\n2\r\n2\r\n");
    f.close();
    // Everything is chosen beforehand, so the result also shows that loading replaces the current
    // choice. The third 2 in the file finds no further point of that number and adds nothing.
    c.IncludeAll();
    ASSERT_TRUE(c.LoadSelection(file, error));
    EXPECT_EQ(Numbers(c.DstList), (QStringList{"3", "2", "2"}));
    EXPECT_EQ(Numbers(c.SrcList), (QStringList{"Łąka", "1"}));
    // The two entries numbered 2 must be different points, not one point taken twice.
    EXPECT_NE(c.DstList[1].Point, c.DstList[2].Point);

    EXPECT_FALSE(c.LoadSelection(home->File("missing.txt"), error));
    EXPECT_FALSE(error.isEmpty());
}
