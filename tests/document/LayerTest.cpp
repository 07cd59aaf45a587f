// Layers: look-ups by number and by name with sub-layers, creation of
// missing layers, and what the layer state means for objects on it.
#include "document/TestNode.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "support/TestSupport.h"

namespace {

class LayerTest : public GlobalStateTest {
protected:
    void TearDown() override
    {
        // Hooks set by a test capture its locals by reference, so they must be gone before later
        // code can call them.
        DocumentHooks() = TDocumentHooks{};
        GlobalStateTest::TearDown();
    }
    // Appends without looking for an equal number or name, so tests can build duplicates. The
    // order of the calls is the order in the list, which decides which duplicate is found.
    static T_Layer* Layer(unsigned number, const char* name, unsigned sub = 0)
    {
        auto* l = new T_Layer(number, QString::fromUtf8(name), clBlack, 0, 1.3, sub, false);
        MapLayers->Add(l);
        return l;
    }
};

// The separator is " podw." with its leading space, so abcpodw.2 is a plain name. The base ends at
// the first separator and all that follows must be a number: "a podw.3 podw.4" leaves "3 podw.4",
// which gives sub-layer 0, as does -1.
TEST_F(LayerTest, NameParts)
{
    struct Case {
        const char* name;
        const char* base;
        unsigned sub;
    };
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc podw.2", "abc", 2},
        {"abc podw. 12", "abc", 12},
        {"abc podw.x", "abc", 0},
        {"abc podw.", "abc", 0},
        {"a podw.3 podw.4", "a", 0},
        {"abc podw.-1", "abc", 0},
        {"Łąki podw.7", "Łąki", 7},
        {"abcpodw.2", "abcpodw.2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayerBaseName(QString::fromUtf8(c.name)), QString::fromUtf8(c.base));
        EXPECT_EQ(SubLayerOfName(QString::fromUtf8(c.name)), c.sub);
    }
}

TEST_F(LayerTest, FindOrAddLayer)
{
    // Empty list: nothing found, then created as layer 1 with its sub-layer.
    EXPECT_EQ(FindOrAddLayer(QStringLiteral("abc podw.2"), false, clBlack), -1);
    EXPECT_EQ(FindOrAddLayer(QStringLiteral("abc podw.2"), true, RGBColor(1, 2, 3)), 1);
    ASSERT_EQ(MapLayers->Count(), 1);
    const T_Layer* made = MapLayers->Items(0);
    EXPECT_EQ(made->Name, QStringLiteral("abc"));
    EXPECT_EQ(made->SubLayer, 2u);
    EXPECT_EQ(made->Color, RGBColor(1, 2, 3));
    EXPECT_DOUBLE_EQ(made->Width, 1.3);
    EXPECT_EQ(made->LineCode, 0);
    EXPECT_FALSE(made->Freezed);
    EXPECT_TRUE(made->Showed());
    EXPECT_EQ(made->LayerFont.Name, QStringLiteral("Arial"));
    EXPECT_EQ(made->LayerFont.Size, 8);
    EXPECT_EQ(made->LayerFont.Charset, 238);

    MapLayers->Clear();
    // Two layers share a base name and differ only in sub-layer, and their numbers are out of
    // order. The highest number is 9, so the next layer created has to be 10.
    Layer(5, "ABC", 2);
    Layer(3, "ABC");
    Layer(9, "Drogi");
    struct Case {
        const char* name;
        bool create;
        int result;
    };
    // The cases run in order on one list and build on each other. "Drogi podw.1" creates layer 10,
    // "drogi podw.1" then finds it regardless of case, and "nowa" becomes 11. The name "0" gives 0
    // without adding a layer, even with create set.
    const Case cases[] = {
        {"0", true, 0},
        {"abc podw.2", false, 5},
        {"abc", false, 3},
        {"ABC podw.1", false, -1},
        {"drogi", false, 9},
        {"Drogi podw.1", true, 10},
        {"drogi podw.1", true, 10},
        {"nowa", true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindOrAddLayer(QString::fromUtf8(c.name), c.create, clBlack), c.result);
    }
    // Three layers laid out above plus the two created by the cases, 10 and 11.
    EXPECT_EQ(MapLayers->Count(), 5);
}

TEST_F(LayerTest, LookupsByNumber)
{
    // A listed layer with number 0 is never returned by number, as DefaultLayer answers for 0.
    T_Layer* zero = Layer(0, "zero");
    Layer(4, "cztery");
    // Same number as the layer before it, so the look-ups below show that the first in the list
    // wins.
    Layer(4, "drugie cztery");
    EXPECT_EQ(LayerByNumber(0), DefaultLayer);
    EXPECT_NE(LayerByNumber(0), zero);
    EXPECT_EQ(LayerByNumber(4)->Name, QStringLiteral("cztery"));
    EXPECT_EQ(LayerByNumber(7), nullptr);
    EXPECT_EQ(LayerNameByNumber(0), QStringLiteral("0"));
    EXPECT_EQ(LayerNameByNumber(4), QStringLiteral("cztery"));
    EXPECT_EQ(LayerNameByNumber(7), QString());

    EXPECT_EQ(DefaultLayer->Name, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(DefaultLayer->Width, 1.3);

    ClearLayerList();
    EXPECT_EQ(MapLayers->Count(), 0);
    EXPECT_EQ(LayerByNumber(4), nullptr);
}

TEST_F(LayerTest, ShowedAndEditableByLayerState)
{
    Layer(1, "visible");
    Layer(2, "hidden")->Hide();
    Layer(3, "frozen")->Freezed = true;
    T_Layer* both = Layer(4, "hidden frozen");
    both->Hide();
    both->Freezed = true;
    Layer(5, "first")->Hide();
    Layer(5, "second with the same number");

    // The hooks read these two by reference, so each case changes their answers without installing
    // them again.
    bool otherVisible = true, hideRasters = false;
    DocumentHooks().OtherVisible = [&](unsigned) { return otherVisible; };
    DocumentHooks().HideRasterBtnDown = [&] { return hideRasters; };

    struct Case {
        unsigned layer;
        int tag;
        bool otherVisible, hideRasters;
        bool showed, editable;
    };
    // A hidden layer makes its objects neither shown nor editable, a frozen one only not editable.
    // A false OtherVisible hides objects on layer 1 but not on layer 0. With hideRasters set,
    // bitmaps stay shown but cannot be edited, even on layer 0, while text is not affected.
    const Case cases[] = {
        {0, otLine, true, false, true, true},
        {1, otLine, true, false, true, true},
        {2, otLine, true, false, false, false},
        {3, otLine, true, false, true, false},
        {4, otLine, true, false, false, false},
        {5, otLine, true, false, false, false}, // the first layer with the number counts
        {77, otLine, true, false, true, true}, // no such layer
        {1, otLine, false, false, false, false},
        {0, otLine, false, false, true, true}, // layer 0 is always shown
        {1, otBitMap, true, true, true, false},
        {0, otBitMap, true, true, true, false},
        {1, otText, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " tag " << c.tag);
        // Both answers must be in place before Showed and Editable are called, since the hooks
        // return whatever the variables hold at that moment.
        otherVisible = c.otherVisible;
        hideRasters = c.hideRasters;
        T_Test_Node n("n", 0, 0, c.layer, clBlack, c.tag);
        EXPECT_EQ(n.Showed(), c.showed);
        EXPECT_EQ(n.Editable(), c.editable);
    }
}

} // namespace
