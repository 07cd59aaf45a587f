#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tole.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "support/TestSupport.h"

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

class GroupCopyTest : public GlobalStateTest {};

T_Line* Line(double x, int group)
{
    auto* line = new T_Line(x, 0, 0, 0, 0, 1.3);
    line->AddPoint(x, 0);
    line->AddPoint(x + 1, 1);
    line->GroupIndex = group;
    return line;
}

// Group numbers are 32-bit: a copy adds the offset to the whole number, so
// groups that differ by 65,536 do not become one group in their copies.
TEST_F(GroupCopyTest, CopiesAddTheOffsetToTheWholeGroupNumber)
{
    const std::map<const char*, std::function<T_Node*()>> makers = {
        {"line", [] { return Line(0, 0); }},
        {"text", [] { return new T_Text(0, 0, 0, 0, TFont{}, QStringLiteral("t"), 0, 0); }},
        {"memo", [] { return new T_Memo({QStringLiteral("m")}, 0, 0, 0, 0, TFont{}, 0, 0); }},
        {"free point", [] { return new T_Free_Point(QStringLiteral("1"), 0, 0, 0, QString(), 0, 0); }},
        {"symbol", [] { return new T_Symbol(QStringLiteral("1"), 0, 0, 0, 0, QStringLiteral("S"), 0, 0); }},
        {"ole", [] { return new T_Ole(0, 0, 1, 1, nullptr, 0); }},
    };
    GroupOffset = 1000;
    struct Case {
        int group, copied;
    };
    const Case cases[] = {{0, 0}, {7, 1007}, {65000, 66000}, {70000, 71000}, {4464, 5464}, {INT_MAX, 1000}};
    for (const auto& [name, make] : makers) {
        for (const Case c : cases) {
            SCOPED_TRACE(testing::Message() << name << " in group " << c.group);
            const std::unique_ptr<T_Node> node(make());
            node->GroupIndex = c.group;
            const std::unique_ptr<T_Node> copy(node->Duplicate());
            EXPECT_EQ(copy->GroupIndex, c.copied);
        }
    }
}

// A paste gives every group of the clipboard a number of its own that no
// object of the map has: the map here holds every number the offset could
// reach, and two clipboard groups 65,536 apart.
TEST_F(GroupCopyTest, PastedGroupsTakeNumbersNoObjectOfTheMapHas)
{
    std::set<int> before;
    for (int g = 1; g <= 1100; ++g) {
        MapObjects->Add(Line(g, g));
        before.insert(g);
    }
    ClipboardObjects->Add(Line(0, 5));
    ClipboardObjects->Add(Line(1, 5));
    ClipboardObjects->Add(Line(2, 5 + 65536));
    ClipboardObjects->Add(Line(3, 0));
    UndoList->Clear();
    std::set<int> pasted;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int count = MapObjects->Count();
        PasteMapObjects();
        ASSERT_EQ(MapObjects->Count(), count + 4);
        const T_Node* a = MapObjects->GetItems(count);
        const T_Node* b = MapObjects->GetItems(count + 1);
        const T_Node* far = MapObjects->GetItems(count + 2);
        const T_Node* loose = MapObjects->GetItems(count + 3);
        EXPECT_NE(a->GroupIndex, 0);
        EXPECT_EQ(b->GroupIndex, a->GroupIndex);
        EXPECT_NE(far->GroupIndex, 0);
        EXPECT_NE(far->GroupIndex, a->GroupIndex);
        EXPECT_EQ(loose->GroupIndex, 0);
        // Not a group of the map, nor of an earlier paste.
        for (const T_Node* n : {a, far}) {
            EXPECT_FALSE(before.count(n->GroupIndex)) << n->GroupIndex;
            EXPECT_TRUE(pasted.insert(n->GroupIndex).second) << n->GroupIndex;
        }
    }
}

} // namespace
