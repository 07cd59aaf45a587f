// The symbol and line table editors: live previews, appending another
// table's records, and edits that touch only the edited rows (checked
// with the table tool's dump).
#include "ui/MainFormFixture.h"

#include "ui/tables/DBControls.h"
#include "ui/tables/FEdLine.h"
#include "ui/tables/FEdSym.h"
#include "ui/Menus.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace {

// Each test calls CopyShippedData and then Start, and works on tables under the fixture's home. An
// editor is opened on one of them, driven through its edit boxes, its navigator, AppendTable or
// the menu, and checked from outside: previews as images taken by Shown, stored records by Dump or
// a separate ParadoxTable. Reading records back through another reader shows that an edit has
// reached the file and not just the editor's own dataset.
class TableEditorTest : public MainFormTest {
protected:
    QString Home(const QString& rel) const { return home->File(rel); }
    // Runs the table tool as a separate process and returns what it printed. The checks are
    // EXPECT_ ones because gtest's ASSERT_ macros cannot be used in a function that returns a
    // value, so after a failure the caller still gets whatever output there was.
    static QString Dump(const QString& path)
    {
        QProcess p;
        p.start(BinaryPath(QStringLiteral("bin/tvdtables")), {QStringLiteral("dump"), path});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Takes a deep copy, so a picture kept by a test stays as it was when the editor redraws its
    // preview.
    static QImage Shown(const TTableEditor& e) { return e.Preview.copy(); }
    // Stops at the first pixel that is not opaque white. An image of zero size has no such pixel
    // and counts as blank.
    static bool Blank(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }
    // A table of the given fields and rows in the home.
    QString MakeTable(const QString& name, const QList<ParadoxTable::FieldDef>& fields,
                      const QList<ParadoxTable::Values>& rows)
    {
        ParadoxTable t;
        EXPECT_TRUE(t.Create(home->Path(), name, fields, 0, true)) << qPrintable(t.ErrorText());
        for (const auto& r : rows)
            EXPECT_GE(t.Append(r), 0) << qPrintable(t.ErrorText());
        // The table object is destroyed on return and only the path is handed on, so the editor
        // under test opens the file by itself.
        return t.FilePath();
    }
};

} // namespace

// Each change of the definition redraws the preview: two definitions give
// two pictures, an empty one a white square.
TEST_F(TableEditorTest, TableEditorSymbolPreviewFollowsEditDesc)
{
    home->CopyShippedData();
    Start();
    auto* e = new TFEdSym(form.get());
    ASSERT_TRUE(e->EditTable(Home(QStringLiteral("SYMBOLE/SK1_500.DB"))));
    EXPECT_FALSE(Blank(Shown(*e))) << "the first record's symbol";
    // Here the text is set from code and below it is typed, so the preview has to follow both ways
    // of changing the box.
    e->EditDesc->setText(QString());
    EXPECT_TRUE(Blank(Shown(*e)));
    // Keys arrive one at a time, so the definition passes through unfinished texts such as "linia
    // -3" before it is complete; the picture is taken only after the last key.
    QTest::keyClicks(e->EditDesc, QStringLiteral("linia -30,0 30,0"));
    const QImage one = Shown(*e);
    EXPECT_FALSE(Blank(one));
    // With everything selected the first key replaces the old definition; otherwise the second one
    // would be added to the first.
    e->EditDesc->selectAll();
    QTest::keyClicks(e->EditDesc, QStringLiteral("linia 0,-30 0,30"));
    const QImage two = Shown(*e);
    EXPECT_FALSE(Blank(two));
    EXPECT_NE(one, two);
    // Nothing has been posted yet: the dataset's current record already holds the text typed in
    // the box.
    EXPECT_EQ(e->Ms.FieldText(QStringLiteral("Desc")), QStringLiteral("linia 0,-30 0,30"));
    e->Ms.Cancel();
    delete e;
}

// The line preview: a pattern draws dashes, and a code that is no number
// previews with code 0.
TEST_F(TableEditorTest, TableEditorLinePreviewFollowsPatternAndCode)
{
    home->CopyShippedData();
    Start();
    auto* e = new TFEdLine(form.get());
    ASSERT_TRUE(e->EditTable(Home(QStringLiteral("LINIE/LK1.DB"))));
    // Two patterns of different lengths are compared, so a preview that merely told a pattern from
    // no pattern would fail.
    e->EditDesc->setText(QStringLiteral("20 -20"));
    const QImage dashed = Shown(*e);
    e->EditDesc->setText(QStringLiteral("5 -5"));
    const QImage dotted = Shown(*e);
    EXPECT_FALSE(Blank(dashed));
    EXPECT_NE(dashed, dotted);
    // The pattern is emptied first, so the two pictures below can differ only through the code.
    e->EditDesc->setText(QString());
    e->EditCode->setText(QStringLiteral("abc"));
    const QImage plain = Shown(*e);
    e->EditCode->setText(QStringLiteral("0"));
    EXPECT_EQ(Shown(*e), plain);
    e->Ms.Cancel();
    delete e;
}

// An edit of one record through the editor changes that row of the dump
// and nothing else.
TEST_F(TableEditorTest, TableEditorEditChangesOnlyTheEditedRow)
{
    home->CopyShippedData();
    Start();
    const QString path = Home(QStringLiteral("SYMBOLE/SK1_500.DB"));
    // Taken before the editor opens the table, so it shows the file untouched.
    const QStringList before = Dump(path).split(QLatin1Char('\n'));
    auto* e = new TFEdSym(form.get());
    ASSERT_TRUE(e->EditTable(path));
    for (int i = 0; i < 5; ++i)
        e->DBNavigator->BtnClick(TDBNavigator::nbNext);
    // Typing alone puts the record into editing; no edit button is pressed before the post.
    QTest::keyClicks(e->EditName, QStringLiteral(" (zmieniony)"));
    e->CheckBoxRotate->click();
    e->DBNavigator->BtnClick(TDBNavigator::nbPost);
    EXPECT_EQ(e->Ms.State(), TDataSet::dsBrowse);
    // The editor is gone before the second dump, so the tool reads the file with no editor on it.
    delete e;
    const QStringList after = Dump(path).split(QLatin1Char('\n'));
    // This must be fatal: the loop below indexes both lists by the length of one.
    ASSERT_EQ(after.size(), before.size());
    QList<int> changed;
    for (int i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            changed << i;
    }
    ASSERT_EQ(changed, QList<int>{6}) << "header line, then rows 0..5";
    EXPECT_TRUE(after[6].contains(QStringLiteral(" (zmieniony)")));
}

// Appending: fields named with "ID" are not copied, NumCode is; a table
// appended to itself gets its records once more, once.
TEST_F(TableEditorTest, TableEditorAppendCopiesFieldsAndSelfOnce)
{
    home->CopyShippedData();
    Start();
    using F = ParadoxTable;
    const QList<F::FieldDef> fields = {{"ID", F::Long, 0},     {"Code", F::Alpha, 20}, {"NumCode", F::Short, 0},
                                       {"Name", F::Alpha, 40}, {"Desc", F::Alpha, 80}, {"RefID", F::Alpha, 10},
                                       {"Rotate", F::Logical, 0}, {"Width", F::Number, 0}};
    // ID and RefID are filled in the source, so blanks in the target prove that they were skipped,
    // not that there was nothing to copy.
    const QString source = MakeTable(QStringLiteral("zrodlo.db"), fields,
                                     {{{"ID", 7}, {"Code", "A1"}, {"NumCode", 11}, {"Name", "Pierwszy"},
                                       {"Desc", "okrąg 0,0 5"}, {"RefID", "x"}, {"Rotate", true}, {"Width", 2.5}},
                                      {{"ID", 8}, {"Code", "A2"}, {"NumCode", 12}, {"Name", "Drugi"}}});
    // The one row already here keeps index 0, so the source's two rows must land at 1 and 2, three
    // in all.
    const QString target = MakeTable(QStringLiteral("cel.db"), fields, {{{"ID", 1}, {"Code", "B1"}}});
    auto* e = new TFEdSym(form.get());
    ASSERT_TRUE(e->EditTable(target));
    ASSERT_TRUE(e->AppendTable(source));
    ParadoxTable t;
    ASSERT_TRUE(t.Open(home->Path(), QStringLiteral("cel.db")));
    ASSERT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.Value(1, "Code").toString(), QStringLiteral("A1"));
    EXPECT_EQ(t.Value(1, "NumCode").toInt(), 11);
    EXPECT_EQ(t.Value(1, "Desc").toString(), QStringLiteral("okrąg 0,0 5"));
    EXPECT_TRUE(t.Value(1, "Rotate").toBool());
    EXPECT_DOUBLE_EQ(t.Value(1, "Width").toDouble(), 2.5);
    EXPECT_TRUE(t.IsBlank(1, t.FieldIndex("ID")));
    EXPECT_TRUE(t.IsBlank(1, t.FieldIndex("RefID")));
    EXPECT_EQ(t.Value(2, "NumCode").toInt(), 12);

    // The target is now its own source with 3 rows, so it must end with 6: rows 3 to 5 repeat rows
    // 0 to 2. A copy that ran to the end of the growing table would not stop there.
    ASSERT_TRUE(e->AppendTable(target));
    ASSERT_TRUE(t.Open(home->Path(), QStringLiteral("cel.db")));
    ASSERT_EQ(t.RecordCount(), 6);
    EXPECT_EQ(t.Value(3, "Code").toString(), QStringLiteral("B1"));
    EXPECT_EQ(t.Value(5, "Code").toString(), QStringLiteral("A2"));
    delete e;
}

// A record the table refuses stops the append with a message; the records
// posted before it stay.
TEST_F(TableEditorTest, TableEditorAppendStopsAtARefusedRecord)
{
    home->CopyShippedData();
    Start();
    using F = ParadoxTable;
    // NumCode is Long here but Short in the target: 70000 is above 32767 and does not fit. The
    // third record would fit, so its absence shows that the append stops and does not skip.
    const QString source = MakeTable(QStringLiteral("zrodlo.db"), {{"Code", F::Alpha, 20}, {"NumCode", F::Long, 0}},
                                     {{{"Code", "A1"}, {"NumCode", 5}}, {{"Code", "A2"}, {"NumCode", 70000}},
                                      {{"Code", "A3"}, {"NumCode", 6}}});
    const QString target = MakeTable(QStringLiteral("cel.db"), {{"Code", F::Alpha, 20}, {"NumCode", F::Short, 0}}, {});
    auto* e = new TFEdSym(form.get());
    ASSERT_TRUE(e->EditTable(target));
    // Queued before the call, because the message comes up inside AppendTable.
    prompt.ExpectMessage(QString());
    EXPECT_FALSE(e->AppendTable(source));
    ParadoxTable t;
    ASSERT_TRUE(t.Open(home->Path(), QStringLiteral("cel.db")));
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Value(0, "Code").toString(), QStringLiteral("A1"));
    delete e;
}

// The Map menu's commands open the chosen table in a new editor; a cancel
// opens nothing.
TEST_F(TableEditorTest, TableEditorMenuCommandsOpenTheChosenTable)
{
    home->CopyShippedData();
    Start();
    prompt.ExpectOpenFile(Home(QStringLiteral("SYMBOLE/SK1_1000.DB")));
    form->Menus->Click(QStringLiteral("Edycjatabelsymboli1"));
    auto* sym = form->findChild<TFEdSym*>();
    ASSERT_NE(sym, nullptr);
    EXPECT_TRUE(sym->isVisible());
    EXPECT_TRUE(sym->Ms.FilePath().endsWith(QStringLiteral("SK1_1000.DB")));
    EXPECT_EQ(sym->windowTitle(), QStringLiteral("Edycja Symboli"));
    sym->close();
    // Closing only schedules the deletion. Deferred deletes wait for an event loop to take them,
    // so the test delivers them by hand before it looks for the editor again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<TFEdSym*>(), nullptr) << "an editor frees itself when closed";

    prompt.ExpectOpenFile(QString());
    form->Menus->Click(QStringLiteral("Edycjatabellinii1"));
    // Finding none here also shows that the editor found after the next click was made by that
    // click.
    EXPECT_EQ(form->findChild<TFEdLine*>(), nullptr);
    prompt.ExpectOpenFile(Home(QStringLiteral("LINIE/LK1.DB")));
    form->Menus->Click(QStringLiteral("Edycjatabellinii1"));
    ASSERT_NE(form->findChild<TFEdLine*>(), nullptr);
    EXPECT_EQ(form->findChild<TFEdLine*>()->windowTitle(), QStringLiteral("Edycja Stylów Linii"));
}
