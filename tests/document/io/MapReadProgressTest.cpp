// The progress bar while a map is read and while longer work runs in steps:
// the reading follows the bytes read, not the count of records (a map of
// small records first and large ones after must not stand at "almost done"
// for most of its reading), and steps show their share of the whole, go
// forward only, and take the bar away only when the whole is done.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Progress.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

class MapReadProgressTest : public GlobalStateTest {
protected:
    void TearDown() override
    {
        DocumentHooks().ProgressBar = nullptr;
        GlobalStateTest::TearDown();
    }
    void Record(std::vector<int>& Shown)
    {
        DocumentHooks().ProgressBar = [&Shown](int Percent) { Shown.push_back(Percent); };
    }
    static void AddPoints(int Count)
    {
        UndoList->UndoOff();
        for (int i = 0; i < Count; ++i)
            MapObjects->Add(new T_Free_Point(QString::number(i), 100 + i, 200, 0, QString(), 0, clBlack));
        UndoList->UndoOn();
    }
    static void AddLines(int Count, int Vertices)
    {
        UndoList->UndoOff();
        for (int i = 0; i < Count; ++i) {
            auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
            for (int v = 0; v < Vertices; ++v)
                line->AddPoint(1000.125 + i + v * 0.5, 2000.375 + v * 0.25);
            line->SetExtends();
            MapObjects->Add(line);
        }
        UndoList->UndoOn();
    }
    QString Save(const QString& Name)
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        const QString path = dir.filePath(Name);
        EXPECT_TRUE(SaveMapFile(path, MapFileVersion));
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MapReadProgressTest, MapReadProgressFollowsTheBytes)
{
    constexpr int points = 3000;
    AddPoints(points);
    const double small = double(QFileInfo(Save(QStringLiteral("small.tvd"))).size());
    AddLines(600, 60);
    const QString path = Save(QStringLiteral("whole.tvd"));
    const double whole = double(QFileInfo(path).size());
    // The small records are most of the records and a small part of the
    // bytes.
    ASSERT_LT(small / whole, 0.3);

    T_Map_Document doc;
    std::vector<std::pair<int, int>> seen; // percent, records read by then
    DocumentHooks().ProgressBar = [&](int Percent) { seen.emplace_back(Percent, doc.Objects->Count()); };
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(ReadMapFile(path, doc));
    ASSERT_EQ(doc.Objects->Count(), points + 600);
    ASSERT_GE(seen.size(), 10u);
    EXPECT_EQ(seen.back().first, 101);
    int afterSmall = -1, duringLarge = 0, last = -1;
    for (const auto& [percent, read] : seen) {
        if (percent <= 100) {
            EXPECT_GE(percent, last);
            last = percent;
        }
        if (read <= points)
            afterSmall = percent;
        else if (percent <= 100 && read < points + 600)
            ++duringLarge;
    }
    // When the small records are read, the bar shows about their share of
    // the bytes, not the 83 % of the records they are.
    EXPECT_LE(afterSmall, int(small / whole * 100) + 3);
    // And it goes on moving while the large ones are read.
    EXPECT_GE(duringLarge, 5);
}

// Steps map their work into their share of the whole and only go forward;
// only the end of the outermost step takes the bar away.
TEST_F(MapReadProgressTest, ProgressStepsShowTheirShareOfTheWhole)
{
    std::vector<int> shown;
    Record(shown);
    HookProgressBar(40);
    EXPECT_EQ(shown, (std::vector<int>{40}));
    shown.clear();
    {
        TProgressStep whole(0, 100);
        EXPECT_TRUE(ProgressStepActive());
        {
            TProgressStep reading(0, 50);
            HookProgressBar(10);
            HookProgressBar(50);
            HookProgressBar(101); // the reading's own "done"
        }
        {
            TProgressStep after(50, 60);
            {
                TProgressStep inner(50, 100);
                HookProgressBar(0);
                HookProgressBar(50);
            }
        }
        {
            TProgressStep drawing(60, 100);
            TProgressCounter counter(1000);
            for (int i = 0; i <= 1000; ++i)
                counter.Done(i);
            // A piece of work that starts again at 0 takes nothing back.
            HookProgressBar(0);
        }
    }
    EXPECT_FALSE(ProgressStepActive());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 101);
    // 10 % and 50 % of the first half, its end, the start, middle and end
    // of the inner step of the step after it.
    for (int v : {5, 25, 50, 55, 57, 60})
        EXPECT_NE(std::find(shown.begin(), shown.end(), v), shown.end()) << v;
    // Forward only, at most 99 before the end, and the counter's whole
    // percents of the drawing step all shown.
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]) << i;
        EXPECT_LE(shown[i], 99) << i;
    }
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](int v) { return v >= 60 && v <= 99; }), 40);
}
