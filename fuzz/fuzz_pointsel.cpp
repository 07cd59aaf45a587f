// The point chooser's selection file and its range and pattern boxes on
// arbitrary text, over a small map of numbered points (repeated numbers,
// letters, an unnumbered point). The input's first line is the box's text,
// the rest the selection file. Besides the sanitizers' findings it checks
// that every point of the map stays in exactly one of the two lists and
// that the chosen points are points of the map.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "geodesy/points/PointChooser.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

void MakeMap()
{
    MapObjects->RemoveList();
    const char* numbers[] = {"1", "2", "2", "10", "11", "100", "7a", "a7", "", "5.1", "-3", "99999999999999999999"};
    int i = 0;
    for (const char* n : numbers) {
        MapObjects->Add(new T_Free_Point(QString::fromLatin1(n), 100 + i, 200 - i, 0,
                                         QStringLiteral("K%1").arg(i % 3), 0, clBlack));
        ++i;
    }
}

void CheckLists(const TPointChooser& c, int points)
{
    std::set<const T_Free_Point*> seen;
    for (const TPointEntries* list : {&c.SrcList, &c.DstList})
        for (const TPointEntry& e : *list)
            if (!seen.insert(e.Point).second)
                Fail("a point stands twice in the chooser's lists");
    if (int(seen.size()) != points)
        Fail("a point left both lists, or a stranger joined them");
    std::set<const T_Free_Point*> onMap;
    for (int i = 0; i < MapObjects->Count(); ++i)
        onMap.insert(static_cast<const T_Free_Point*>(MapObjects->GetItems(i)));
    for (const T_Free_Point* p : c.Chosen())
        if (!onMap.count(p))
            Fail("a chosen point is not a point of the map");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenGui(argc, argv);
    InstallSilentPrompt();
    InitGlobalState();
    MakeMap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype eol = bytes.indexOf('\n');
    const QString box = QString::fromUtf8(eol < 0 ? bytes : bytes.left(eol));
    const QString name = FuzzFilePath("wybor.txt");
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("the temporary file cannot be written");
        if (eol >= 0)
            f.write(bytes.mid(eol + 1));
    }
    const int points = MapObjects->Count();

    TPointChooser c;
    c.Fill();
    CheckLists(c, points);
    c.SelectRange(box);
    CheckLists(c, points);
    c.SelectPattern(box);
    CheckLists(c, points);
    c.SelectCode(box);
    CheckLists(c, points);
    QString error;
    if (!c.LoadSelection(name, error) && error.isEmpty())
        Fail("a selection file refused without a reason");
    CheckLists(c, points);
    return 0;
}
