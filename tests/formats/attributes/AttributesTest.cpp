// Object attribute texts: the name match, the bracketed value, setting and
// listing attributes, and the index that an export's run answers from.
#include "formats/ExchangeSupport.h"

namespace {

class AttrTest : public ExchangeTest {};

TEST_F(AttrTest, NameMatchesTheEndOfTheAttributeNameOnly)
{
    // A hit must reach the end of the attribute name, letter case aside, so NAZ misses NAZWA and
    // AZWA hits it. A one-letter name needs a colon before it: A hits :A and GML:A but neither A
    // nor BA. NAZWA_NAZWA is a miss although it ends in the name, which also stands earlier in it.
    // The ł row holds both the case folding and the one-letter rule to characters, not UTF-8
    // bytes.
    const struct {
        const char* name;
        const char* attr;
        bool match;
    } cases[] = {
        {"nazwa", "GML:NAZWA", true},  {"NAZWA", "NAZWA", true},        {"AZWA", "NAZWA", true},
        {"NAZ", "NAZWA", false},       {"NAZWA", "NAZWA_NAZWA", false}, {"A", ":A", true},
        {"a", "GML:A", true},          {"A", "A", false},               {"A", "BA", false},
        {"", "NAZWA", false},          {"NAZWA", "", false},            {"ł", "X:Ł", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttrNameMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.attr)), c.match)
            << c.name << " / " << c.attr;
}

TEST_F(AttrTest, BracketValueTakesTheBracketsOrTheDefault)
{
    // A missing opening bracket counts as the start of the text, so 12] gives 12. Brackets with
    // nothing between them, or in the wrong order, give the whole text back. The default is only
    // for an object without the attribute.
    const struct {
        const char* text; // nullptr: no attribute at all
        const char* value;
    } cases[] = {
        {"typ [12]", "12"}, {"12]", "12"}, {"[]", "[]"}, {"x] [y", "x] [y"}, {"]a[", "]a["}, {nullptr, "Default"},
    };
    for (const auto& c : cases) {
        // A new master for each row, so that no attribute of an earlier row can answer for this
        // one.
        auto* symbol = new T_Symbol(QString(), 1, 2, 0, 0, QStringLiteral("1"), 0, clBlack);
        MapObjects->Add(symbol);
        if (c.text)
            SetAttribute(symbol, QStringLiteral("GML:TYP"), QString::fromUtf8(c.text), false);
        QString value;
        // Asked as typ and stored as GML:TYP, so the lookup goes through the name match as well.
        GetAttrBracketValue(symbol, QStringLiteral("typ"), QStringLiteral("Default"), value);
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << (c.text ? c.text : "(none)");
    }
    // The document asks through its hook.
    auto* node = new T_Symbol(QString(), 1, 2, 0, 0, QStringLiteral("1"), 0, clBlack);
    MapObjects->Add(node);
    SetAttribute(node, QStringLiteral("__GESUT_TYPE"), QStringLiteral("przewód [W]"), false);
    EXPECT_EQ(node->GetGesutType(), QStringLiteral("W"));
}

TEST_F(AttrTest, SetAttributeMakesAHiddenAttachedTextOrReplacesTheValue)
{
    auto* line = new T_Line(0, 0, 0, clBlack, 1, 1.3);
    line->AddPoint(10, 20);
    // Unlike the vertex at 10, 20, so the position checks below show that the text takes the
    // line's own X and Y.
    line->X = 5;
    line->Y = 6;
    MapObjects->Add(line);
    const int before = MapObjects->Count();
    // An empty value, an empty name and a null object each add nothing.
    SetAttribute(line, QStringLiteral("NAZWA"), QString(), true);
    SetAttribute(line, QString(), QStringLiteral("x"), true);
    SetAttribute(nullptr, QStringLiteral("NAZWA"), QStringLiteral("x"), true);
    EXPECT_EQ(MapObjects->Count(), before);

    MapModified = false;
    SetAttribute(line, QStringLiteral("NAZWA"), QStringLiteral("Polna"), true);
    ASSERT_EQ(MapObjects->Count(), before + 1);
    EXPECT_TRUE(MapModified);
    // New objects go to the end of the list, so the old count is the index of the new text.
    auto* t = dynamic_cast<T_Text*>(MapObjects->GetItems(before));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isAttr());
    EXPECT_EQ(t->MasterID, line->NodeID);
    EXPECT_EQ(line->Next, t);
    EXPECT_EQ(t->Text, QStringLiteral("Polna"));
    EXPECT_EQ(t->PColor, clWhite);
    EXPECT_EQ(t->LayerNumber, 0u);
    EXPECT_DOUBLE_EQ(t->X, 5);
    EXPECT_DOUBLE_EQ(t->Y, 6);

    // Replace changes the value only; without Replace a second text comes.
    SetAttribute(line, QStringLiteral("nazwa"), QStringLiteral("Leśna"), true);
    EXPECT_EQ(MapObjects->Count(), before + 1);
    // The same text object is edited in place, and it keeps the name's first spelling though the
    // call wrote it in small letters.
    EXPECT_EQ(t->Text, QStringLiteral("Leśna"));
    EXPECT_EQ(t->AttrName, QStringLiteral("NAZWA"));
    SetAttribute(line, QStringLiteral("NAZWA"), QStringLiteral("Trzecia"), false);
    EXPECT_EQ(MapObjects->Count(), before + 2);
    ASSERT_EQ(AttributeTextsOf(line->NodeID).size(), 2u);
    EXPECT_EQ(AttributeTextsOf(line->NodeID)[1]->Text, QStringLiteral("Trzecia"));
    EXPECT_TRUE(AttributeTextsOf(line->NodeID + 1).empty());
}

TEST_F(AttrTest, IndexGivesTheScansAnswersAndFollowsNewAttributes)
{
    // Masters with shown and hidden texts, a KR_ObiektKarto text (no
    // attribute) and texts whose master is gone.
    std::vector<T_Node*> masters;
    for (int i = 0; i < 40; ++i) {
        auto* s = new T_Symbol(QString(), i, i, 0, 0, QStringLiteral("1"), 0, clBlack);
        MapObjects->Add(s);
        masters.push_back(s);
    }
    for (int i = 0; i < 200; ++i) {
        auto* t = new T_Text(0, 0, 0, HideBackgroundOff, TFont{}, QString::number(i), 0, clBlack);
        // The remainder by 41 can be 40, one past the last master, and the second remainder turns
        // that into 0. For i = 100, 700 % 41 is 3, so masters[3] gets text 100, named GML:A1: the
        // one replaced further down.
        t->MasterID = masters[std::size_t(i * 7 % 41 % 40)]->NodeID + (i % 13 == 0 ? 1 : 0);
        t->AttrName = i % 11 == 0 ? QStringLiteral("KR_ObiektKarto") : QStringLiteral("GML:A%1").arg(i % 3);
        t->AttrVisible = i % 5 == 0 ? 1 : 0;
        MapObjects->Add(t);
    }
    // Texts are listed in the order they are given and a bar closes each master, so a changed
    // order or a text under the wrong master makes the lists differ. The names try a bare ending,
    // small letters, the full name and one that finds nothing.
    auto answers = [&] {
        QStringList out;
        for (T_Node* m : masters) {
            for (T_Text* t : AttributeTextsOf(m->NodeID))
                out << t->Text;
            for (const char* n : {"A0", "a1", "GML:A2", "X"})
                if (T_Text* t = FindAttrText(m->NodeID, QLatin1String(n)))
                    out << QStringLiteral("%1=%2").arg(QLatin1String(n), t->Text);
            out << QStringLiteral("|");
        }
        return out;
    };
    const QStringList scanned = answers();
    QStringList indexed;
    {
        TAttributeIndexScope scope;
        EXPECT_EQ(answers(), scanned);
        // New attributes and changed values while the index stands.
        SetAttribute(masters[3], QStringLiteral("NOWY"), QStringLiteral("v"), false);
        SetAttribute(masters[3], QStringLiteral("GML:A1"), QStringLiteral("zmieniony"), true);
        indexed = answers();
    }
    // Without this, changes that never showed would let the last comparison pass.
    EXPECT_NE(indexed, scanned);
    // The scope has ended, so this is a scan again: it has to agree with what the index answered
    // after the two changes.
    EXPECT_EQ(answers(), indexed);
}

} // namespace
