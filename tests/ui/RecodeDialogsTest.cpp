#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeDlg.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SymbolTypesDlg.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Shared setup for the tests below: a home folder with a SYMBOLE subfolder for table files, the
// scripted prompt, and helpers to write and read those files.
class RecodeDialogsTest : public GlobalStateTest {
protected:
    // The base SetUp runs first because home is used two lines later. Installing the prompt before
    // the test body means that any dialog code the body reaches already meets the script.
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        QDir().mkpath(home->File(QStringLiteral("SYMBOLE")));
    }
    // The runner is reset first, since the callbacks set by the tests capture locals of a body
    // that has ended by now. The dialogs and tables go next, while the scripted prompt is still
    // installed. Only after that is the script checked, so a prompt raised during the cleanup
    // counts too, and an expected prompt that never came fails the test through Done().
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreeRecodeParamsDlg();
        FreeRecodeDlg();
        FreeSymbolTypesDlg();
        FreeLineTypesDlg();
        ClearTables();
        scoped.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }
    // The user's part in the next modal dialogs.
    void Answer(std::function<int(QDialog&)> f) { ModalDialogRunner() = std::move(f); }
    // Writes the bytes unchanged, so a test controls line endings and encoding itself. The QFile
    // is local and closes on return, which flushes the content before the caller uses the path.
    QString Table(const char* name, const QByteArray& bytes)
    {
        const QString path = home->File(QStringLiteral("SYMBOLE/") + QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Gives an empty array when the file can't be opened, so a missing file and an empty one look
    // the same to the caller.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Converts through the external iconv program, which keeps the check independent of the
    // application's own CP1250 code. A test that uses it has to check first that iconv is there.
    static QString FromCp1250(const QByteArray& bytes)
    {
        return QString::fromUtf8(RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                                     QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                            bytes));
    }

    // Declared before scoped, so it is destroyed after it: the object installed as the prompt
    // outlives its installer even if TearDown doesn't reach the reset.
    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
};

} // namespace

// Proposals through the tables' folder, a missing file reported, the layer
// edit kept between uses, and only OK loading anything.
TEST_F(RecodeDialogsTest, RecodeParamsProposalsOkAndCancel)
{
    const QString sym = Table("DxfSym.tkd", "S1 X1\r\n");
    const QString layer = Table("warstwy.tkd", "budynki BUD\r\n");
    TRecodeParamsDlg& dlg = RecodeParamsDlg();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Parametry zamiany kodów"));
    // The two edits are filled to show opposite treatment by Execute: the symbol edit's "stale" is
    // replaced by the proposed path, while the layer path, for which Execute takes no proposal,
    // must survive.
    dlg.LayerTable->setText(layer);
    dlg.SymbolTable->setText(QStringLiteral("stale"));
    Answer([&](QDialog&) {
        EXPECT_EQ(QDir::cleanPath(dlg.SymbolTable->text()), QDir::cleanPath(sym));
        EXPECT_EQ(dlg.LineTable->text(), SymbolsFilePath(QStringLiteral("DxfLin.tkd")));
        EXPECT_EQ(dlg.LayerTable->text(), layer);
        dlg.OKBtn->click();
        return dlg.result();
    });
    // DxfLin.tkd was not created, so loading it is reported, yet Execute still returns true and
    // the other two tables load. Only the line list ends up empty.
    prompt.ExpectMessage(QStringLiteral("Brak pliku: ") + SymbolsFilePath(QStringLiteral("DxfLin.tkd")));
    ASSERT_TRUE(dlg.Execute(QStringLiteral("DxfSym.tkd"), QStringLiteral("DxfLin.tkd")));
    // The file has "S1" and the lookup asks for "s1", so sources match without regard to case;
    // "Budynki" against "budynki" below shows the same for layers.
    EXPECT_EQ(RecodeSymbolCode(QStringLiteral("s1")), QStringLiteral("X1"));
    EXPECT_TRUE(LineList().IsEmpty());
    EXPECT_EQ(RecodeLayerName(QStringLiteral("Budynki")), QStringLiteral("BUD"));

    // Cancel: the tables of the last OK stay; no proposal: empty edits.
    Answer([&](QDialog&) {
        EXPECT_TRUE(dlg.SymbolTable->text().isEmpty());
        EXPECT_TRUE(dlg.LineTable->text().isEmpty());
        EXPECT_EQ(dlg.LayerTable->text(), layer);
        dlg.CancelBtn->click();
        return dlg.result();
    });
    EXPECT_FALSE(dlg.Execute(QString(), QString()));
    EXPECT_EQ(RecodeSymbolCode(QStringLiteral("S1")), QStringLiteral("X1"));
    EXPECT_EQ(RecodeLayerName(QStringLiteral("budynki")), QStringLiteral("BUD"));

    // OK with blank edits empties every table, without a word.
    Answer([&](QDialog&) {
        // Spaces and a tab count as no name at all, so the layer table is emptied just like the
        // two whose edits received no proposal.
        dlg.LayerTable->setText(QStringLiteral(" \t "));
        dlg.OKBtn->click();
        return dlg.result();
    });
    EXPECT_TRUE(dlg.Execute(QString(), QString()));
    EXPECT_TRUE(SymbolList().IsEmpty() && LineList().IsEmpty() && LayerList().IsEmpty());
}

// "Edytuj..." with no name refuses; otherwise the editor opens on the file,
// with the kind of the button.
TEST_F(RecodeDialogsTest, RecodeParamsEditButtons)
{
    const QString lin = Table("DxfLin.tkd", "HIDDEN 5\r\n");
    TRecodeParamsDlg& dlg = RecodeParamsDlg();
    dlg.SymbolTable->setText(QStringLiteral(" \t"));
    prompt.ExpectMessage(QStringLiteral("Wprowadź nazwę pliku"));
    dlg.SymbolEditBtn->click();
    // Asks for the editor without creating it. This works only while nothing earlier in the test
    // has called RecodeDlg(), and it relies on TearDown having freed the editor of the previous
    // test.
    EXPECT_EQ(RecodeDlgIfCreated(), nullptr);

    struct Case {
        QLineEdit* edit;
        QPushButton* button;
        TRecodeTableKind kind;
    };
    const Case cases[] = {{dlg.SymbolTable, dlg.SymbolEditBtn, tabSymbole},
                          {dlg.LineTable, dlg.LineEditBtn, tabLinie},
                          {dlg.LayerTable, dlg.LayerEditBtn, tabWarstwy}};
    // One file goes into all three edits, so the only thing that may differ between the rounds is
    // the kind passed by the button. The callback may capture the loop variable by reference
    // because the click runs it before the round ends.
    for (const Case& c : cases) {
        c.edit->setText(lin);
        Answer([&](QDialog& d) {
            auto& editor = static_cast<TRecodeDlg&>(d);
            EXPECT_EQ(editor.typTabeli, c.kind);
            EXPECT_EQ(editor.fname, lin);
            EXPECT_EQ(editor.Cell(0, 0), QStringLiteral("HIDDEN"));
            EXPECT_EQ(editor.Cell(0, 1), QStringLiteral("5"));
            return int(QDialog::Rejected);
        });
        c.button->click();
    }
}

// OK writes every row ("source target", "=" when the source needs it, a
// blank for an empty row); "Zapisz jako..." only the rows with something.
TEST_F(RecodeDialogsTest, RecodeEditorWritesBothStyles)
{
    if (!HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv missing";
    TRecodeDlg& dlg = RecodeDlg();
    EXPECT_EQ(dlg.DataRows(), 499);
    dlg.fname = home->File(QStringLiteral("SYMBOLE/out.tkd"));
    // The cells are filled before Execute on purpose: fname names a file that doesn't exist, so
    // the load on opening must leave these values for OK to write.
    dlg.SetCell(0, 0, QStringLiteral("516"));
    dlg.SetCell(0, 1, QStringLiteral("K01"));
    Answer([&](QDialog& d) {
        static_cast<TRecodeDlg&>(d).BitBtn1->click();
        return d.result();
    });
    // Opening loads the (missing) file: nothing changes.
    EXPECT_EQ(dlg.Execute(), int(QDialog::Accepted));
    // The grid has 499 rows: one filled row plus 498 empty ones. An empty row is written as a lone
    // blank, the separator between an empty source and an empty target, so row positions survive
    // in the file.
    QString want = QStringLiteral("516 K01\r\n");
    for (int i = 0; i < 498; ++i)
        want += QStringLiteral(" \r\n");
    EXPECT_EQ(FromCp1250(Read(dlg.fname)), want);

    dlg.SetCell(1, 1, QStringLiteral("Żuraw"));        // blank source
    dlg.SetCell(2, 0, QStringLiteral("Linia płotu")); // source with a blank
    dlg.SetCell(2, 1, QStringLiteral("2005"));
    const QString other = home->File(QStringLiteral("inna.tkd"));
    prompt.ExpectSaveFile(other);
    // Saving under a new name also moves fname there, so the next OK writes to the new file. The
    // three filled rows give three lines, and the other 496 rows are dropped. This style puts "="
    // in every line, even "516=K01", which OK wrote with a blank.
    dlg.BitBtn5->click();
    EXPECT_EQ(dlg.fname, other);
    EXPECT_EQ(FromCp1250(Read(other)), QStringLiteral("516=K01\r\n=Żuraw\r\nLinia płotu=2005\r\n"));

    // OK on the new name: read back, the blank source is still blank.
    dlg.BitBtn1->click();
    // OK has now rewritten the file with all 499 rows, and the empty ones count as entries when
    // loaded. Targets loaded from a file are upper-cased, so "Żuraw" comes back as "ŻURAW".
    TRecodeTable t;
    ASSERT_TRUE(LoadRecodeTable(t, other));
    ASSERT_EQ(t.Count(), 499);
    EXPECT_EQ(t.Entries().at(1).Source, QString());
    EXPECT_EQ(t.Entries().at(1).Target, QStringLiteral("ŻURAW"));
    EXPECT_EQ(LookupRecodeTable(t, QStringLiteral("LINIA PŁOTU")), QStringLiteral("2005"));

    // Without a name OK only says how to save, and closes.
    dlg.fname.clear();
    prompt.ExpectMessage(QStringLiteral("Zapisz tabelę do pliku przyciskiem Zapisz jako..."));
    dlg.BitBtn1->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// A table longer than the grid's usual rows is shown and written whole.
TEST_F(RecodeDialogsTest, RecodeEditorKeepsSixHundredEntries)
{
    // Lines "C1 T1" to "C600 T600", 101 more than the usual 499 rows. With no empty rows and no
    // source that needs "=", OK must reproduce the file byte for byte.
    QByteArray bytes;
    for (int i = 1; i <= 600; ++i)
        bytes += "C" + QByteArray::number(i) + " T" + QByteArray::number(i) + "\r\n";
    const QString path = Table("long.tkd", bytes);
    TRecodeDlg& dlg = RecodeDlg();
    dlg.fname = path;
    dlg.OdczytBtnClick();
    ASSERT_EQ(dlg.DataRows(), 600);
    EXPECT_EQ(dlg.Cell(599, 0), QStringLiteral("C600"));
    dlg.BitBtn1Click();
    EXPECT_EQ(Read(path), bytes);

    // A shorter file read afterwards empties the rows after its last.
    const QString small = Table("small.tkd", "A B\r\n");
    dlg.fname = small;
    dlg.OdczytBtnClick();
    // The grid shrinks back from 600 rows to 499, and row 1 no longer holds "C2" from the long
    // table.
    EXPECT_EQ(dlg.DataRows(), 499);
    EXPECT_EQ(dlg.Cell(0, 0), QStringLiteral("A"));
    EXPECT_EQ(dlg.Cell(1, 0), QString());
    // A missing file leaves the grid.
    dlg.fname = home->File(QStringLiteral("nie_ma.tkd"));
    dlg.OdczytBtnClick();
    EXPECT_EQ(dlg.Cell(0, 1), QStringLiteral("B"));
}

// Covers the two buttons that rewrite the whole grid. BitBtn4 exchanges the columns row by row,
// including rows with one side empty; BitBtn2 empties both columns and lists the codes of the
// loaded symbol types as sources. The column headers have to survive both.
TEST_F(RecodeDialogsTest, RecodeEditorClearAndSwap)
{
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("K01"), QString(), QStringLiteral("linia 0,0 1,1"), false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("K02"), QString(), QStringLiteral("linia 0,0 1,1"), false, 1));
    TRecodeDlg& dlg = RecodeDlg();
    dlg.SetCell(0, 0, QStringLiteral("a"));
    dlg.SetCell(0, 1, QStringLiteral("b"));
    // Only the target is filled here, so after the swap "x" must be in the source column and the
    // target must be empty, not left as it was.
    dlg.SetCell(5, 1, QStringLiteral("x"));
    dlg.BitBtn4->click();
    EXPECT_EQ(dlg.Cell(0, 0), QStringLiteral("b"));
    EXPECT_EQ(dlg.Cell(0, 1), QStringLiteral("a"));
    EXPECT_EQ(dlg.Cell(5, 0), QStringLiteral("x"));
    EXPECT_EQ(dlg.Cell(5, 1), QString());
    dlg.BitBtn2->click();
    EXPECT_EQ(dlg.Cell(0, 0), QStringLiteral("K01"));
    EXPECT_EQ(dlg.Cell(1, 0), QStringLiteral("K02"));
    EXPECT_EQ(dlg.Cell(0, 1), QString());
    EXPECT_EQ(dlg.Cell(5, 0), QString());
    EXPECT_EQ(dlg.Grid->horizontalHeaderItem(0)->text(), QStringLiteral("Stary kod"));
    EXPECT_EQ(dlg.Grid->horizontalHeaderItem(1)->text(), QStringLiteral("Nowy kod"));
}

// "Zastosuj": lines by name and by code, symbols by code, one undo step.
TEST_F(RecodeDialogsTest, RecodeEditorApplyIsOneUndoStep)
{
    // The fifth argument is the line code. This line has code 1 and a name, and the table has no
    // row for "1", so only the name can match it.
    auto* named = new T_Line(0, 0, 0, clBlack, 1, 1);
    named->AddPoint(0, 0);
    named->AddPoint(1, 1);
    named->Name = QStringLiteral("płot");
    MapObjects->Add(named);
    auto* coded = new T_Line(0, 0, 0, clBlack, 5, 1);
    coded->AddPoint(0, 0);
    coded->AddPoint(1, 1);
    MapObjects->Add(coded);
    auto* kept = new T_Line(0, 0, 0, clBlack, 7, 1);
    kept->AddPoint(0, 0);
    kept->AddPoint(2, 2);
    MapObjects->Add(kept);
    auto* sym = new T_Symbol(QStringLiteral("1"), 0, 0, 0, 0, QStringLiteral("s1"), 0, clBlack);
    MapObjects->Add(sym);
    // Building the map is kept out of the measurement: the undo steps and the modified flag
    // checked later can come only from the Apply clicks.
    UndoList->Clear();
    MapModified = false;

    TRecodeDlg& dlg = RecodeDlg();
    dlg.typTabeli = tabLinie;
    dlg.SetCell(0, 0, QStringLiteral("PŁOT"));
    dlg.SetCell(0, 1, QStringLiteral("2005"));
    dlg.SetCell(1, 0, QStringLiteral("5"));
    dlg.SetCell(1, 1, QStringLiteral("6"));
    dlg.SetCell(2, 0, QStringLiteral("7"));
    // The target is not a number and a line code is an int, so the line with code 7 stays as it
    // is. The row still enters the loaded table, which is why the count below is 3.
    dlg.SetCell(2, 1, QStringLiteral("siedem"));
    dlg.BitBtn6->click();
    EXPECT_EQ(named->LineCode, 2005);
    EXPECT_EQ(coded->LineCode, 6);
    EXPECT_EQ(kept->LineCode, 7);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(LineList().Count(), 3);
    // Targets from the grid keep their case.
    EXPECT_EQ(RecodeLineCode(QStringLiteral("7")), QStringLiteral("siedem"));

    dlg.typTabeli = tabSymbole;
    // Without this the line rows would be loaded into the symbol table as well.
    dlg.Grid->clearContents();
    dlg.SetCell(0, 0, QStringLiteral("S1"));
    dlg.SetCell(0, 1, QStringLiteral("Z9"));
    dlg.BitBtn6->click();
    EXPECT_EQ(sym->Code, QStringLiteral("Z9"));

    // The layer kind only loads its table.
    dlg.typTabeli = tabWarstwy;
    // The source "S1" is still in row 0 from the symbol round; only its target changes, giving S1
    // to Y for the layer lookup.
    dlg.SetCell(0, 1, QStringLiteral("Y"));
    dlg.BitBtn6->click();
    EXPECT_EQ(RecodeLayerName(QStringLiteral("s1")), QStringLiteral("Y"));

    // Two steps, each taken back whole.
    UndoList->Undo();
    // Apply was clicked three times, but two undos exhaust the list, so the layer round added no
    // step.
    UndoList->Undo();
    EXPECT_FALSE(UndoList->CanUndo());
    std::vector<int> codes;
    QString code;
    // Objects are looked up again in the list instead of through named, coded and sym, so the
    // check doesn't depend on whether undo restores the same objects or puts others in their
    // place. Sorting the codes makes it independent of their order too.
    for (int i = 0; i < MapObjects->Count(); ++i) {
        if (auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i)))
            codes.push_back(l->LineCode);
        else if (auto* s = dynamic_cast<T_Symbol*>(MapObjects->GetItems(i)))
            code = s->Code;
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{1, 5, 7}));
    EXPECT_EQ(code, QStringLiteral("s1"));
}

// A double click fills the current cell from the picker of the table's
// kind; the editor does not reload over it.
TEST_F(RecodeDialogsTest, RecodeEditorDoubleClickPickers)
{
    LineTypes->Add(new T_Line_Type(1, QStringLiteral("ciągła"), QString()));
    LineTypes->Add(new T_Line_Type(2005, QStringLiteral("płot"), QString()));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("K01"), QString(), QStringLiteral("linia 0,0 1,1"), false, 1));
    const QString path = Table("p.tkd", "HIDDEN 1\r\n");
    TRecodeDlg& dlg = RecodeDlg();
    dlg.fname = path;
    dlg.typTabeli = tabLinie;
    // This callback is entered twice, once inside the other: first for the editor, whose
    // GridDblClick then opens the line picker and calls it again. The cast tells the two apart,
    // and the picker has to be tested first because the rest assumes the editor.
    Answer([&](QDialog& d) {
        if (auto* lines = dynamic_cast<TLineTypesDlg*>(&d)) {
            lines->List->setCurrentRow(lines->List->count() - 1);
            return int(QDialog::Accepted);
        }
        auto& editor = static_cast<TRecodeDlg&>(d);
        editor.Grid->setCurrentCell(0, 1);
        editor.GridDblClick();
        // The file says "HIDDEN 1", so a reload after the picker closed would put "1" back here.
        EXPECT_EQ(editor.Cell(0, 1), QStringLiteral("2005"));
        return int(QDialog::Rejected);
    });
    dlg.Execute();
    EXPECT_EQ(dlg.Cell(0, 1), QStringLiteral("2005"));

    dlg.typTabeli = tabSymbole;
    // Column 0 this time: the picked value goes to whichever cell is current, source or target.
    dlg.Grid->setCurrentCell(3, 0);
    Answer([](QDialog& d) {
        SelectSymbolGridRow(static_cast<TSymbolTypesDlg*>(&d), QStringLiteral("K01"));
        return int(QDialog::Accepted);
    });
    dlg.GridDblClick();
    EXPECT_EQ(dlg.Cell(3, 0), QStringLiteral("K01"));
    // A cancelled picker must leave the cell as it was.
    Answer([](QDialog&) { return int(QDialog::Rejected); });
    dlg.GridDblClick();
    EXPECT_EQ(dlg.Cell(3, 0), QStringLiteral("K01"));
    // The layer kind has no picker.
    dlg.typTabeli = tabWarstwy;
    Answer([](QDialog&) {
        ADD_FAILURE() << "no picker for layer names";
        return int(QDialog::Rejected);
    });
    dlg.GridDblClick();
}

// The DXF import's entry: names with "1", earlier rows gone, no file.
TEST_F(RecodeDialogsTest, RecodeEditorLineTypeNamesNonModal)
{
    TRecodeDlg& dlg = RecodeDlg();
    dlg.typTabeli = tabSymbole;
    dlg.fname = Table("DxfLin.tkd", "OLD 3\r\n");
    // Ten old rows against two new names: rows 2 to 9 have to be emptied, which the checks of rows
    // 2 and 9 sample at both ends.
    for (int r = 0; r < 10; ++r)
        dlg.SetCell(r, 0, QStringLiteral("x%1").arg(r));
    // Called while the kind is still symbols and fname still points to a table; the call itself
    // has to switch to lines. It returns with the window open, so no callback is needed.
    dlg.ShowLineTypeNames({QStringLiteral("DASHED"), QStringLiteral("HIDDEN2")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.typTabeli, tabLinie);
    EXPECT_EQ(dlg.Cell(0, 0), QStringLiteral("DASHED"));
    EXPECT_EQ(dlg.Cell(1, 0), QStringLiteral("HIDDEN2"));
    EXPECT_EQ(dlg.Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(dlg.Cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(dlg.Cell(2, 0), QString());
    EXPECT_EQ(dlg.Cell(9, 0), QString());
    // OK never writes the list over the table edited before.
    prompt.ExpectMessage(QStringLiteral("Zapisz jako"));
    dlg.BitBtn1->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Read(home->File(QStringLiteral("SYMBOLE/DxfLin.tkd"))), QByteArray("OLD 3\r\n"));
}

// A table that cannot be written: OK says so, keeps the editor open and
// the old file whole.
TEST_F(RecodeDialogsTest, RecodeEditorFailedWriteSaysSo)
{
    const QString path = Table("ro.tkd", "A B\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    TRecodeDlg& dlg = RecodeDlg();
    dlg.fname = path;
    // The table is loaded first and then one cell changed, so a write that got through would show
    // as "A C" in the file.
    dlg.OdczytBtnClick();
    dlg.SetCell(0, 1, QStringLiteral("C"));
    // Presets a value other than Accepted (1), so the check below shows whether OK closed the
    // dialog as accepted.
    dlg.setResult(0);
    prompt.ExpectMessage(QStringLiteral("Nie można zapisać tabeli"));
    dlg.BitBtn1Click();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(Read(path), QByteArray("A B\r\n"));
}

// "Szukaj...": the tables' filter and folder; the name chosen goes into
// that table's edit, with the tables' extension when it had none.
TEST_F(RecodeDialogsTest, RecodeParamsSearchButtons)
{
    TRecodeParamsDlg& dlg = RecodeParamsDlg();
    // The name has no extension, so ".tkd" must be added; "w.tkd" further down already has it and
    // must come back unchanged.
    const QString chosen = home->File(QStringLiteral("SYMBOLE/moja"));
    prompt.ExpectOpenFile(chosen);
    dlg.LineSearchBtn->click();
    EXPECT_EQ(dlg.LineTable->text(), chosen + QStringLiteral(".tkd"));
    EXPECT_TRUE(dlg.SymbolTable->text().isEmpty());
    // Stops the test here if no request was recorded, since front() on an empty container is
    // undefined. The reference taken from it is used only before the next file dialog is
    // requested.
    ASSERT_EQ(prompt.FileDialogs().size(), 1u);
    const UserPrompt::FileDialogRequest& r = prompt.FileDialogs().front();
    EXPECT_EQ(r.filters, (QStringList{QStringLiteral("Table kodów (*.tkd)"),
                                      QStringLiteral("Wszystkie pliki (*)")}));
    EXPECT_EQ(r.filterIndex, 1);
    // Both sides are cleaned because the same folder can be spelled with or without a trailing
    // slash.
    EXPECT_EQ(QDir::cleanPath(r.dir), QDir::cleanPath(SymbolsFilePath(QString())));
    // Cancel leaves the edit.
    prompt.ExpectOpenFile(QString());
    dlg.LineSearchBtn->click();
    EXPECT_EQ(dlg.LineTable->text(), chosen + QStringLiteral(".tkd"));
    prompt.ExpectOpenFile(home->File(QStringLiteral("w.tkd")));
    dlg.LayerSearchBtn->click();
    EXPECT_EQ(dlg.LayerTable->text(), home->File(QStringLiteral("w.tkd")));
}
