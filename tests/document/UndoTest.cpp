// Undo of the open map: levels, batches, suspended recording, stored
// copies, redo, and the controls it switches.
#include "document/TestNode.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "support/TestSupport.h"

#include "platform/UserPrompt.h"

#include <QMap>
#include <functional>

namespace {

// Drives the global MapObjects and UndoList and compares the map, flattened to sorted text, before
// and after undo and redo. Each test starts from the same two objects with an empty history at
// level 1. A change made through MapObjects is recorded by the list itself, while a change to a
// field must be announced with UndoList->Add before it is made. Undo may put other objects in
// place of the ones a test held, so results are looked up in the map by name rather than through
// old pointers.
class UndoTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        ids.clear();
        // Two objects the map held before the history starts.
        a = Make("a");
        b = Make("b");
        a->GroupIndex = 7;
        MapObjects->Add(a);
        MapObjects->Add(b);
        // The two Adds above go through the recording list as well, so without this the first Undo
        // of a test could take a or b away.
        UndoList->Clear();
        MapModified = false;
        for (T_Node* n : *MapObjects)
            ids[static_cast<T_Test_Node*>(n)->Name] = n->NodeID;
    }
    void TearDown() override
    {
        // The hooks installed by tests capture locals of the test body by reference. Those are
        // gone by now, so the hooks must be dropped before the base class tears down the globals.
        DocumentHooks() = TDocumentHooks{};
        GlobalStateTest::TearDown();
    }

    // The caller owns the object until it is added to MapObjects, and owns it again after Remove,
    // which does not delete it.
    static T_Test_Node* Make(const char* name) { return new T_Test_Node(QString::fromLatin1(name)); }

    // The map as "name=value" sorted; objects that existed at the start
    // must keep their identity and group through every undo.
    QStringList Snapshot()
    {
        QStringList out;
        for (T_Node* n : *MapObjects) {
            auto* t = static_cast<T_Test_Node*>(n);
            QString s = t->Name + QLatin1Char('=') + QString::number(t->Value);
            if (t->GroupIndex)
                s += QStringLiteral(" g") + QString::number(t->GroupIndex);
            // The contains test comes first because operator[] on a QMap would insert a zero id
            // for an object created later, such as "c".
            if (ids.contains(t->Name) && ids[t->Name] != t->NodeID)
                s += QStringLiteral(" new-id");
            out << s;
        }
        out.sort();
        return out;
    }

    // Dangling once a scenario has removed and deleted the object; SetUp makes new ones.
    T_Test_Node* a = nullptr;
    T_Test_Node* b = nullptr;
    QMap<QString, int> ids;
};

struct Scenario {
    const char* name;
    // Gets the objects as arguments because the table is built once, while a and b are made anew
    // for each scenario.
    std::function<void(T_Test_Node* a, T_Test_Node* b)> run;
    QStringList afterRun;
    // Size of UndoList->List after run and before the first Undo. An insert needs no copy; a
    // modify or delete of an older object needs one.
    int storedCopies;
    // The map after the first, second, ... Undo.
    QList<QStringList> afterUndo;
};

const QStringList AB{"a=0 g7", "b=0"};

TEST_F(UndoTest, ScenarioTable)
{
    const QList<Scenario> scenarios = {
        {"three adds in one batch",
         [](T_Test_Node*, T_Test_Node*) {
             // The second AB in the expected list is an Undo with no steps left, which must leave
             // the map alone.
             UndoList->BeginUndo();
             MapObjects->Add(Make("c"));
             MapObjects->Add(Make("d"));
             MapObjects->Add(Make("e"));
             UndoList->EndUndo();
         },
         {"a=0 g7", "b=0", "c=0", "d=0", "e=0"}, 0, {AB, AB}},
        {"three adds outside a batch",
         [](T_Test_Node*, T_Test_Node*) {
             MapObjects->Add(Make("c"));
             MapObjects->Add(Make("d"));
             MapObjects->Add(Make("e"));
         },
         {"a=0 g7", "b=0", "c=0", "d=0", "e=0"}, 0,
         {{"a=0 g7", "b=0", "c=0", "d=0"}, {"a=0 g7", "b=0", "c=0"}, AB}},
        {"delete and re-add in one batch",
         [](T_Test_Node* a, T_Test_Node*) {
             UndoList->BeginUndo();
             MapObjects->Remove(a);
             delete a;
             MapObjects->Add(Make("c"));
             UndoList->EndUndo();
         },
         {"b=0", "c=0"}, 1, {AB}},
        {"modify keeps identity and group",
         [](T_Test_Node* a, T_Test_Node*) {
             UndoList->BeginUndo();
             // Stores the object as it is now, so it has to come before the assignment: Undo then
             // gives 0, not 5.
             UndoList->Add(a, udModify);
             a->Value = 5;
             UndoList->EndUndo();
         },
         {"a=5 g7", "b=0"}, 1, {AB}},
        {"modify twice in one batch keeps the first state",
         [](T_Test_Node* a, T_Test_Node*) {
             UndoList->BeginUndo();
             UndoList->Add(a, udModify);
             a->Value = 1;
             // The object already has a copy from this batch, with Value 0. A second copy with
             // Value 1 would make one Undo stop at the wrong state.
             UndoList->Add(a, udModify);
             a->Value = 2;
             UndoList->EndUndo();
         },
         {"a=2 g7", "b=0"}, 1, {AB}},
        {"modify then delete in one batch",
         [](T_Test_Node* a, T_Test_Node*) {
             UndoList->BeginUndo();
             UndoList->Add(a, udModify);
             a->Value = 3;
             // The copy taken for the modify also serves the delete, so the object comes back with
             // Value 0 rather than 3.
             MapObjects->Remove(a);
             delete a;
             UndoList->EndUndo();
         },
         {"b=0"}, 1, {AB}},
        {"insert then delete in one batch leaves nothing to restore",
         [](T_Test_Node*, T_Test_Node*) {
             UndoList->BeginUndo();
             T_Test_Node* c = Make("c");
             MapObjects->Add(c);
             // c was born in this batch, so undoing the batch means it is absent. Neither this
             // call nor the Remove below stores a copy.
             UndoList->Add(c, udModify);
             c->Value = 4;
             MapObjects->Remove(c);
             delete c;
             UndoList->EndUndo();
         },
         AB, 0, {AB}},
        {"nested off/on inside a batch stays one step",
         [](T_Test_Node*, T_Test_Node*) {
             UndoList->BeginUndo();
             MapObjects->Add(Make("c"));
             // Suspensions nest: after two UndoOff calls the first UndoOn still leaves recording
             // off, so y is missed like x. The second resumes the same batch, and one Undo removes
             // both c and d.
             UndoList->UndoOff();
             UndoList->UndoOff();
             MapObjects->Add(Make("x")); // not recorded: survives undo
             UndoList->UndoOn();
             MapObjects->Add(Make("y"));
             UndoList->UndoOn();
             MapObjects->Add(Make("d"));
             UndoList->EndUndo();
         },
         {"a=0 g7", "b=0", "c=0", "d=0", "x=0", "y=0"}, 0,
         {{"a=0 g7", "b=0", "x=0", "y=0"}, {"a=0 g7", "b=0", "x=0", "y=0"}}},
        {"removing an object that is not in the list",
         [](T_Test_Node*, T_Test_Node*) {
             T_Test_Node* stray = Make("stray");
             EXPECT_EQ(MapObjects->Remove(stray), -1);
             delete stray;
         },
         AB, 0, {AB}},
        {"delete and re-add the same object outside a batch",
         [](T_Test_Node* a, T_Test_Node*) {
             // Two steps here: Remove stores a with Value 0, then Add records an insert. The first
             // Undo takes out the object with 9, the second restores the copy with 0.
             MapObjects->Remove(a);
             a->Value = 9;
             MapObjects->Add(a);
         },
         {"a=9 g7", "b=0"}, 1, {{"b=0"}, AB}},
        {"changes of two commands undo one command at a time",
         [](T_Test_Node* a, T_Test_Node* b) {
             UndoList->BeginUndo();
             UndoList->Add(a, udModify);
             a->Value = 1;
             UndoList->EndUndo();
             UndoList->BeginUndo();
             // A new batch needs its own copy of a, now with Value 1. With a at 0 from the first
             // batch and b at 0 from this one, that makes three.
             UndoList->Add(a, udModify);
             a->Value = 2;
             UndoList->Add(b, udModify);
             b->Value = 2;
             UndoList->EndUndo();
         },
         {"a=2 g7", "b=2"}, 3, {{"a=1 g7", "b=0"}, AB}},
    };

    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // The framework has already run SetUp once, so each round first takes down the previous
        // state; the framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        s.run(a, b);
        EXPECT_EQ(Snapshot(), s.afterRun);
        EXPECT_EQ(int(UndoList->List.size()), s.storedCopies);
        for (int i = 0; i < s.afterUndo.size(); ++i) {
            UndoList->Undo();
            EXPECT_EQ(Snapshot(), s.afterUndo[i]) << "after undo " << i + 1;
        }
        EXPECT_EQ(UndoList->UndoLevel, 1u);
    }
}

TEST_F(UndoTest, UndoAtStartChangesNothing)
{
    QList<bool> undoControls;
    DocumentHooks().EnableUndo = [&](bool on) { undoControls << on; };
    MapModified = false;
    UndoList->Undo();
    EXPECT_EQ(UndoList->UndoLevel, 1u);
    EXPECT_EQ(Snapshot(), AB);
    EXPECT_FALSE(MapModified);
    // Calls with false are allowed, and so is no call at all.
    EXPECT_FALSE(undoControls.contains(true));
}

TEST_F(UndoTest, EndWithoutBeginAndStrayOnDoNothing)
{
    UndoList->EndUndo();
    // An unmatched call must not leave a count below zero behind; the Add below proves that
    // recording still works.
    UndoList->UndoOn();
    EXPECT_EQ(UndoList->State(), usNormal);
    EXPECT_EQ(UndoList->UndoLevel, 1u);
    MapObjects->Add(Make("c"));
    EXPECT_EQ(UndoList->UndoLevel, 2u);
}

TEST_F(UndoTest, StatesThroughBatchAndSuspension)
{
    UndoList->BeginUndo();
    EXPECT_EQ(UndoList->State(), usBatch);
    UndoList->UndoOff();
    EXPECT_EQ(UndoList->State(), usInactive);
    UndoList->UndoOn();
    EXPECT_EQ(UndoList->State(), usBatch);
    UndoList->EndUndo();
    EXPECT_EQ(UndoList->State(), usNormal);

    // An EndUndo also closes a suspension that was not a batch.
    UndoList->UndoOff();
    UndoList->EndUndo();
    EXPECT_EQ(UndoList->State(), usNormal);
}

TEST_F(UndoTest, AddWhileOffDoesNotStamp)
{
    UndoList->UndoOff();
    // A known value, so that a stamp written by Add would show.
    a->UndoLevel = 0;
    UndoList->Add(a, udModify);
    EXPECT_EQ(a->UndoLevel, 0u);
    EXPECT_TRUE(UndoList->List.empty());
    UndoList->UndoOn();
    EXPECT_EQ(UndoList->UndoLevel, 1u);
}

TEST_F(UndoTest, ControlsFollowTheHistory)
{
    QList<bool> undo, redo;
    DocumentHooks().EnableUndo = [&](bool on) { undo << on; };
    DocumentHooks().EnableRedo = [&](bool on) { redo << on; };
    MapObjects->Add(Make("c"));
    // last() must not be called on an empty list, hence the ASSERT. Only the final value counts,
    // not how often the hook is called.
    ASSERT_FALSE(undo.isEmpty());
    EXPECT_TRUE(undo.last());
    UndoList->Undo();
    EXPECT_FALSE(undo.last());
    EXPECT_TRUE(redo.last());
    EXPECT_TRUE(UndoList->CanRedo());
}

TEST_F(UndoTest, RedoPutsTheStepBack)
{
    UndoList->BeginUndo();
    UndoList->Add(a, udModify);
    a->Value = 5;
    MapObjects->Add(Make("c"));
    MapObjects->Remove(b);
    delete b;
    UndoList->EndUndo();
    const QStringList changed{"a=5 g7", "c=0"};
    ASSERT_EQ(Snapshot(), changed);
    UndoList->Undo();
    ASSERT_EQ(Snapshot(), AB);
    UndoList->Redo();
    EXPECT_EQ(Snapshot(), changed);
    EXPECT_TRUE(UndoList->RedoList.empty());
    // Redo has to rebuild the undo step too, including the copies of a and b, or this second Undo
    // would have nothing to restore.
    UndoList->Undo();
    EXPECT_EQ(Snapshot(), AB);
}

TEST_F(UndoTest, NewChangeDropsRedo)
{
    MapObjects->Add(Make("c"));
    UndoList->Undo();
    EXPECT_EQ(UndoList->RedoList.size(), 1u);
    MapObjects->Add(Make("d"));
    EXPECT_TRUE(UndoList->RedoList.empty());
    EXPECT_FALSE(UndoList->CanRedo());
    // With the redo entries gone this does nothing: c stays away and d stays.
    UndoList->Redo();
    EXPECT_EQ(Snapshot(), (QStringList{"a=0 g7", "b=0", "d=0"}));
}

TEST_F(UndoTest, SecondUndoFreesTheFirstRedoEntries)
{
    MapObjects->Add(Make("c"));
    MapObjects->Add(Make("d"));
    UndoList->Undo();
    EXPECT_EQ(UndoList->RedoList.size(), 1u);
    // Redo reaches back one step only. The size is 1 after both Undos, so the name is what shows
    // that d was replaced by c.
    UndoList->Undo();
    ASSERT_EQ(UndoList->RedoList.size(), 1u);
    EXPECT_EQ(static_cast<T_Test_Node*>(UndoList->RedoList[0])->Name, QStringLiteral("c"));
}

TEST_F(UndoTest, UndoMarksTheMapModified)
{
    MapObjects->Add(Make("c"));
    // Adding c may set the flag, so it is cleared to make Undo the only possible cause.
    MapModified = false;
    UndoList->Undo();
    EXPECT_TRUE(MapModified);
}

TEST_F(UndoTest, RestoredSelectionIsReported)
{
    int selectedReports = 0;
    // Reports of an empty selection are ignored, since removing the selected object may send one.
    DocumentHooks().SthSelected = [&](bool on) { selectedReports += on ? 1 : 0; };
    a->Selected = true;
    MapObjects->RemoveSelectedNode();
    UndoList->Undo();
    EXPECT_EQ(selectedReports, 1);
    EXPECT_EQ(Snapshot(), AB);
}

TEST_F(UndoTest, OutOfMemoryDropsTheHistory)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Brak pamięci, nie będziesz mógł cofnąć tej operacji"));
    ScopedPrompt scope(prompt);

    MapObjects->Add(Make("c"));
    UndoList->BeginUndo();
    UndoList->Add(b, udModify);
    // Makes the copy of a fail in the middle of a batch, when c has been recorded and b already
    // has a stored copy. That copy must go as well.
    a->FailDuplicate = true;
    UndoList->Add(a, udModify);
    a->Value = 1;
    UndoList->EndUndo();

    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join('\n').toStdString();
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(UndoList->List.empty());
    for (T_Node* n : *MapObjects) {
        if (n != a) {
            EXPECT_EQ(n->UndoLevel, 0u);
        }
    }
    // Recording goes on from the first level.
    EXPECT_EQ(UndoList->UndoLevel, 2u);
    a->FailDuplicate = false;
    UndoList->Undo();
    EXPECT_EQ(Snapshot(), (QStringList{"b=0", "c=0"}));
}

TEST_F(UndoTest, GroupingIsOneStep)
{
    // Nothing selected: an empty step, nothing recorded.
    T_Node::GroupSelectedObjects();
    // A batch in which nothing was recorded does not use up a level, so the user never meets an
    // Undo without effect.
    EXPECT_EQ(UndoList->UndoLevel, 1u);
    EXPECT_TRUE(UndoList->List.empty());

    a->Selected = true;
    b->Selected = true;
    T_Node::GroupSelectedObjects();
    EXPECT_NE(a->GroupIndex, 0);
    EXPECT_EQ(a->GroupIndex, b->GroupIndex);
    T_Node::UngroupSelectedObjects();
    EXPECT_EQ(a->GroupIndex, 0);
    EXPECT_EQ(b->GroupIndex, 0);
    UndoList->Undo();
    // Read from the list because Undo may have replaced the object that a points to.
    EXPECT_NE(static_cast<T_Test_Node*>(MapObjects->GetItems(0))->GroupIndex, 0);
    UndoList->Undo();
    // Grouping overwrote the group of a, so this also checks that 7 returns and that b is again
    // without a group.
    EXPECT_EQ(Snapshot(), AB);
}

TEST_F(UndoTest, ClearNoUndoForgetsLevels)
{
    MapObjects->Add(Make("c"));
    UndoList->ClearNoUndo();
    EXPECT_EQ(UndoList->UndoLevel, 1u);
    // Numbering starts again at 1, so a stamp kept from the old history could be mistaken for one
    // of the new levels.
    for (T_Node* n : *MapObjects) {
        EXPECT_EQ(n->UndoLevel, 0u);
        EXPECT_EQ(n->PrevUndoLevel, 0u);
    }
}

} // namespace
