// The DGN import: files made by our writer with the elements each case
// needs, files written by GDAL's own DGN writer compared with GDAL's
// reading of them, and bytes no reader should trust.
#include "formats/dgn/DgnSupport.h"

#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "formats/dgn/DgnImport.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <cmath>

namespace {

// Imports design files into the global map and checks the lines, texts, symbols and blocks that
// result. Make builds a file from the template through the writer's shared state, with Line and
// Cell adding elements, and Import then runs the importer and fails the test if a message was
// unexpected. All collects the imported objects of one class in map order. Points given to Line
// and Cell are DGN ones, east first, so they come back with X and Y exchanged. Several tests patch
// the file's bytes between writing and importing to reach cases the writer doesn't produce.
class DgnImport : public DgnTestBase {
protected:
    // A file of our writer: Write adds the elements.
    QString Make(const std::function<void(TDgnWriterState&)>& Write, const QString& name = QStringLiteral("in.dgn"))
    {
        const QString path = home->File(name);
        // 100 centimetres to the metre and an origin at zero: a coordinate of 10 is stored as
        // 1000.
        EXPECT_TRUE(CreateDgnFromSeed(home->File(QStringLiteral("Template.dgn")), path, 100, 0, 0, 0, 1, "m", "cm"));
        // The writer's state belongs to the file just created, so it is fetched after the creation
        // and used until CloseDgn.
        TDgnWriterState& w = *DgnWriter();
        w.colorTable->color_info[255][0] = w.colorTable->color_info[255][1] = w.colorTable->color_info[255][2] = 255;
        Write(w);
        // Lines take their colour indexes while Write runs, so the table can be written only after
        // that, and before the file is closed.
        RewriteDgnColorTable();
        EXPECT_TRUE(CloseDgn());
        return path;
    }
    // Fills the writer's one line string element and writes it. That element is reused from call
    // to call, so level, complex flag and symbology are set each time. The weight is fixed at 1,
    // which the importer turns into width 2.5.
    static void Line(TDgnWriterState& w, std::initializer_list<TDgnPoint> pts, int level = 1, TColor c = clBlack)
    {
        int i = 0;
        for (const TDgnPoint& p : pts)
            w.DgnPoints[std::size_t(i++)] = p;
        w.lineString->num_vertices = i;
        SetElementLevel(*w.lineString, level);
        SetElementComplex(*w.lineString, false);
        SetElementSymbology(*w.lineString, 0, 1, DgnColorIndex(c));
        WriteDgnLineString();
    }
    // Writes a cell holding one line from its origin to 1 east and 2 north. The order is fixed:
    // the header first, then the components marked as complex, then FinishDgnCell.
    static void Cell(TDgnWriterState& w, const QByteArray& name, double x, double y)
    {
        w.cellHeader->name = name;
        w.cellHeader->origin_x = x;
        w.cellHeader->origin_y = y;
        w.cellHeader->rotation = 0;
        WriteDgnCellHeader();
        SetElementComplex(*w.lineString, true);
        w.DgnPoints[0] = {x, y, 0};
        w.DgnPoints[1] = {x + 1, y + 2, 0};
        w.lineString->num_vertices = 2;
        WriteDgnLineString();
        // The line element is shared with later writes. If the flag stayed set, they would be
        // marked as parts of a cell.
        SetElementComplex(*w.lineString, false);
        FinishDgnCell();
    }
    // No message is scripted, so one shown by the importer counts as a failure. A test that
    // expects a message sets up its own prompt and calls ImportDgn itself.
    bool Import(const QString& path)
    {
        ScriptedPrompt quiet;
        ScopedPrompt scope(quiet);
        const bool ok = ImportDgn(path);
        EXPECT_TRUE(quiet.Failures().isEmpty());
        return ok;
    }
    // Gives the map's objects of class T in their order on the map. They still belong to the map,
    // so the pointers must not be used after the objects are removed.
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (T_Node* n : *MapObjects) {
            if (auto* t = dynamic_cast<T*>(n))
                out.push_back(t);
        }
        return out;
    }
};

} // namespace

TEST_F(DgnImport, LevelsColoursAndAxes)
{
    const QString path = Make([](TDgnWriterState& w) {
        // White would not show on a white sheet, so the import is expected to turn it into
        // clBlack. Other colours, such as the blue of the second line, stay as they are.
        Line(w, {{300000.00, 500000.00, 0}, {300001, 500002, 0}}, 7, RGBColor(255, 255, 255));
        Line(w, {{10, 20, 0}, {11, 21, 0}}, 7, RGBColor(0, 0, 200));
    });
    ASSERT_TRUE(Import(path));
    const auto lines = All<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetPoint(0).X, 500000.00);
    EXPECT_EQ(lines[0]->GetPoint(0).Y, 300000.00);
    EXPECT_EQ(lines[0]->Color(), clBlack);
    EXPECT_EQ(lines[1]->Color(), RGBColor(0, 0, 200));
    EXPECT_EQ(lines[0]->Width, 2.5);
    // Level 7 becomes a layer named "7". The second line on that level must use the same layer and
    // not make another.
    EXPECT_EQ(LayerNameByNumber(lines[0]->LayerNumber), QStringLiteral("7"));
    EXPECT_EQ(lines[0]->LayerNumber, lines[1]->LayerNumber);
    EXPECT_TRUE(MapModified);
}

// Weights 0 to 3 give back the widths that export turns into them. From 4 up the width is 1.3, so
// a line exported with width 7, which is weight 4, does not keep its width on the way back.
TEST_F(DgnImport, WeightsGiveWidths)
{
    const std::pair<int, double> cases[] = {{0, 1.8}, {1, 2.5}, {2, 3.5}, {3, 5}, {4, 1.3}, {31, 1.3}};
    for (auto [weight, width] : cases)
        EXPECT_EQ(WidthFromDgnWeight(weight), width) << weight;
}

TEST_F(DgnImport, TextSizesFollowTheMapScale)
{
    MapViewport->Scale = 500;
    // At 1:500 a height in metres gives a size of height x 1000 x 4 / 500, that is height x 8.
    // Halves go to the even number: 0.1875 gives 1.5 and then 2, 0.5625 gives 4.5 and then 4,
    // 0.9375 gives 7.5 and then 8. The height 0.001 would round to 0 and is raised to 1.
    const struct {
        double height;
        int size;
    } cases[] = {{0.5, 4}, {0.001, 1}, {1.0, 8}, {0.1875, 2}, {0.5625, 4}, {0.9375, 8}};
    const QString path = Make([&](TDgnWriterState& w) {
        for (const auto& c : cases) {
            w.text->origin_x = 300;
            w.text->origin_y = 500;
            // Both multipliers get the same value, so the letters have equal height and width and
            // the size doesn't depend on which of them is read.
            w.text->height_mult = w.text->length_mult = c.height;
            w.text->rotation = 30;
            w.textBuffer = "Abc";
            WriteDgnText();
        }
    });
    ASSERT_TRUE(Import(path));
    const auto texts = All<T_Text>();
    ASSERT_EQ(texts.size(), std::size(cases));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->Font.Size, cases[i].size) << cases[i].height;
        EXPECT_TRUE(texts[i]->Font.Italic);
        EXPECT_EQ(texts[i]->VertJust, 2);
        EXPECT_NEAR(texts[i]->Angle, 30, 1e-6);
        EXPECT_EQ(texts[i]->X, 500);
        EXPECT_EQ(texts[i]->Y, 300);
        EXPECT_EQ(texts[i]->Text, QStringLiteral("Abc"));
    }
}

// Cells without a name become BL1, BL2 and so on, counted from 1 again in each import. The second
// round therefore meets block names that exist already.
TEST_F(DgnImport, UnnamedCellsNumberTheirBlocksAfreshEachImport)
{
    const QString path = Make([](TDgnWriterState& w) {
        Cell(w, "", 100, 200);
        Cell(w, "", 300, 400);
        Cell(w, "KOD", 500, 600);
        Line(w, {{1, 1, 0}, {2, 2, 0}});
    });
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Import(path));
        const auto symbols = All<T_Symbol>();
        ASSERT_EQ(symbols.size(), 3u * (round + 1));
        // Objects of the first round stay on the map, so the symbols of round 1 start at index 3.
        EXPECT_EQ(symbols[3 * round]->Code, QStringLiteral("BL1"));
        EXPECT_EQ(symbols[3 * round + 1]->Code, QStringLiteral("BL2"));
        EXPECT_EQ(symbols[3 * round + 2]->Code, QStringLiteral("KOD"));
        // The line after the last cell is the map's, not the cell's.
        EXPECT_EQ(All<T_Line>().size(), std::size_t(round + 1));
    }
    // Two imports leave six symbols but three blocks, since the second one meets the same three
    // names again.
    EXPECT_EQ(MapBlocks->Count(), 3);
    // The cell's line in the block's own frame: from the cell's origin
    // (which the writer puts at its box's corner).
    T_Block* b = MapBlocks->GetBlock(QStringLiteral("BL2"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Entities.size(), 1u);
    auto* l = dynamic_cast<T_Line*>(b->Entities[0]);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->GetPoint(0).X, 0, 1e-9);
    // In the file the line runs from 300,400 to 301,402. Less the origin, and with the axes
    // exchanged, it ends at X 2, Y 1.
    EXPECT_NEAR(l->GetPoint(1).X, 2, 1e-9);
    EXPECT_NEAR(l->GetPoint(1).Y, 1, 1e-9);
}

// Six equal lines are written and the type byte of five is changed in place. The lengths stay
// right, so the reader can step over the changed ones and still reach the sixth.
TEST_F(DgnImport, DeletedAndUnsupportedElementsGiveNothing)
{
    const QString path = Make([](TDgnWriterState& w) {
        for (int i = 0; i < 6; ++i)
            Line(w, {{double(i), 0, 0}, {double(i), 1, 0}});
    });
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The offsets come from the file as it was written, so it has to be read before the changed
    // bytes are put back.
    Read r(path);
    ASSERT_EQ(r.all.size(), 6u);
    auto at = [&](int i) { return int(r.all[std::size_t(i)]->offset); };
    // The second byte of an element holds its type in the low seven bits and the deleted mark in
    // the top bit.
    bytes[at(0) + 1] = char(0x80 | DGNT_LINE_STRING); // deleted
    bytes[at(1) + 1] = char(5);
    bytes[at(2) + 1] = char(9);
    bytes[at(3) + 1] = char(10);
    bytes[at(4) + 1] = char(36);
    // Reading moved the position to the end of the file. Without going back, the changed bytes
    // would be added after the old ones.
    f.seek(0);
    f.write(bytes);
    f.close();
    ASSERT_TRUE(Import(path));
    const auto lines = All<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    // Line i was written at x = i, and x becomes the map's Y, so a value of 5 proves that the
    // survivor is the untouched one.
    EXPECT_EQ(lines[0]->GetPoint(0).Y, 5);
}

// The map starts with a line added in an undo step of its own. The import adds a line and a
// symbol, and a single Undo must take away both and leave the earlier line, which it would lose if
// it went one step too far.
TEST_F(DgnImport, OneUndoRemovesTheImport)
{
    auto* mine = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    mine->AddPoint(0, 0);
    mine->AddPoint(5, 5);
    UndoList->BeginUndo();
    MapObjects->Add(mine);
    UndoList->EndUndo();
    const QString path = Make([](TDgnWriterState& w) {
        Line(w, {{1, 1, 0}, {2, 2, 0}});
        Cell(w, "X", 3, 3);
    });
    ASSERT_TRUE(Import(path));
    EXPECT_EQ(MapObjects->Count(), 3);
    UndoList->Undo();
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0), mine);
}

TEST_F(DgnImport, ACellScaleOfZeroIsOne)
{
    const QString path = Make([](TDgnWriterState& w) { Cell(w, "ZERO", 10, 10); });
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    Read r(path);
    ASSERT_EQ(r.all[0]->type, DGNT_CELL_HEADER);
    // The 16 bytes from offset 68 are the four terms of the cell's transformation. Zeroing them
    // gives a scale of 0, and undoing such a scale would divide by zero. The length doesn't
    // change, so the elements behind it keep their place.
    bytes.replace(int(r.all[0]->offset) + 68, 16, QByteArray(16, '\0'));
    f.seek(0);
    f.write(bytes);
    f.close();
    ASSERT_TRUE(Import(path));
    const auto symbols = All<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->ReScaleX, 1);
    EXPECT_EQ(symbols[0]->ReScaleY, 1);
    T_Block* b = MapBlocks->GetBlock(QStringLiteral("ZERO"));
    ASSERT_NE(b, nullptr);
    auto* l = dynamic_cast<T_Line*>(b->Entities.at(0));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(std::isfinite(l->GetPoint(1).X));
    // With the scale taken as 1 the line keeps its size: from 10 to 12 north is X 2 in the block.
    EXPECT_NEAR(l->GetPoint(1).X, 2, 1e-9);
}

// Three files have nothing to import: one that is not a design file, one that ends after its first
// element, and one that is never written. Each has to give its message and leave the map as it
// was.
TEST_F(DgnImport, FilesWithNothingToReadSaySo)
{
    auto* mine = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    mine->AddPoint(0, 0);
    mine->AddPoint(5, 5);
    MapObjects->Add(mine);
    // Cleared after the line is added, so that a true value later can come only from the import.
    MapModified = false;
    QByteArray headerOnly = MakeSeedDgn();
    {
        DGNHandle h = DGNOpenBuffer(headerOnly);
        ASSERT_NE(h, nullptr);
        delete DGNReadElement(h);
        // After one element has been read, next is the offset where the following one would start.
        // Cutting there and adding 0xFFFF, the end mark, makes a well-formed file without drawing
        // elements.
        headerOnly = headerOnly.left(int(h->next));
        headerOnly.append("\xff\xff", 2);
        DGNClose(h);
    }
    const struct {
        QString name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {QStringLiteral("zly.dgn"), QByteArray(4000, 'x'), QStringLiteral("Nie można odczytać pliku DGN")},
        {QStringLiteral("pusty.dgn"), headerOnly, QStringLiteral("nie zawiera żadnego elementu")},
        {QStringLiteral("brak.dgn"), QByteArray(), QStringLiteral("Nie można odczytać pliku DGN")},
    };
    for (const auto& c : cases) {
        const QString path = home->File(c.name);
        // Empty bytes mean that the file is not created, which is the third case.
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteFileAtomically(path, c.bytes));
        }
        ScriptedPrompt prompt;
        prompt.ExpectMessage(c.message);
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ImportDgn(path));
        EXPECT_TRUE(prompt.Done()) << c.name.toStdString();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << c.name.toStdString();
        EXPECT_EQ(MapObjects->Count(), 1);
        EXPECT_FALSE(MapModified);
    }
}

// Sends a long line and a text out and back in. Width 3.5 goes through weight 2, and the letters
// pass through Windows-1250.
TEST_F(DgnImport, OurExportComesBack)
{
    auto* line = new T_Line(0, 0, 0, RGBColor(0, 0, 255), 0, 3.5);
    for (int i = 0; i < 250; ++i)
        line->AddPoint(5000 + i * 0.25, 3000 + (i % 7) * 0.5);
    MapObjects->Add(line);
    TFont f;
    f.Size = 8;
    MapObjects->Add(new T_Text(5001, 3001, 15, HideBackgroundOff, f, QStringLiteral("Żółw 7"), 0, clBlack));
    const QString path = Export();
    // The originals are removed after the export, so what is found later comes from the file
    // alone.
    MapObjects->RemoveList();
    ASSERT_TRUE(Import(path));
    const auto lines = All<T_Line>();
    ASSERT_EQ(lines.size(), 3u);
    std::vector<T_Real_Point> pts;
    for (T_Line* l : lines) {
        EXPECT_EQ(l->Color(), RGBColor(0, 0, 255));
        EXPECT_EQ(l->Width, 3.5);
        for (int i = 0; i < l->Count(); ++i) {
            // The export splits 250 vertices into pieces of 100, 100 and 52, each starting on the
            // last vertex of the one before. Skipping those two repeats leaves 250 points to
            // compare one by one.
            if (!pts.empty() && i == 0)
                continue; // the shared end
            pts.push_back(l->GetPoint(i));
        }
    }
    ASSERT_EQ(pts.size(), 250u);
    for (int i = 0; i < 250; ++i) {
        // The file stores whole centimetres, so a coordinate may be off by half of one, 0.005 m.
        EXPECT_NEAR(pts[std::size_t(i)].X, 5000 + i * 0.25, 0.005);
        EXPECT_NEAR(pts[std::size_t(i)].Y, 3000 + (i % 7) * 0.5, 0.005);
    }
    const auto texts = All<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("Żółw 7"));
    EXPECT_NEAR(texts[0]->Angle, 15, 1e-6);
}

TEST_F(DgnImport, GdalWrittenFilesReadAsGdalReadsThem)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")) || !HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL missing";
    QString chain;
    // Long enough that the line can't fit in one element of 100 vertices, so the import has to
    // cope with the way GDAL divides it.
    for (int i = 0; i < 250; ++i)
        chain += QStringLiteral("%1%2 %3").arg(i ? QStringLiteral(",") : QString()).arg(7000 + i).arg(6000 + (i % 5));
    const QString csv = home->File(QStringLiteral("g.csv"));
    QFile c(csv);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(QStringLiteral("id,WKT\n"
                           "1,\"LINESTRING (3000 5000,3010.25 5020.5,3020 5000)\"\n"
                           "2,\"POLYGON ((100 100,200 100,200 300,100 100))\"\n"
                           "3,\"LINESTRING (%1)\"\n")
                .arg(chain)
                .toUtf8());
    // Closing writes out what is still buffered, so ogr2ogr sees the complete file.
    c.close();
    const QString dgn = home->File(QStringLiteral("g.dgn"));
    RunCommand(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("DGN"), dgn, csv});
    ASSERT_TRUE(QFile::exists(dgn));
    const std::vector<OgrFeature> gdal = OgrFeatures(dgn);
    ASSERT_FALSE(gdal.empty());
    ASSERT_TRUE(Import(dgn));
    // Every vertex GDAL reads is a vertex of one of our lines (X north =
    // DGN y), and we read no vertex it does not.
    std::vector<std::pair<double, double>> ours, theirs;
    for (T_Line* l : All<T_Line>()) {
        for (int i = 0; i < l->Count(); ++i)
            ours.emplace_back(l->GetPoint(i).Y, l->GetPoint(i).X);
    }
    for (const OgrFeature& f : gdal) {
        for (const auto& p : f.Points)
            theirs.push_back(p);
    }
    ASSERT_FALSE(theirs.empty());
    // Points are looked up by position and not by index, because the two readers may group and
    // repeat vertices differently. The margin of 1e-6 is far below the stored step.
    auto contains = [](const std::vector<std::pair<double, double>>& v, std::pair<double, double> p) {
        for (const auto& q : v) {
            if (std::fabs(q.first - p.first) < 1e-6 && std::fabs(q.second - p.second) < 1e-6)
                return true;
        }
        return false;
    };
    for (const auto& p : theirs)
        EXPECT_TRUE(contains(ours, p)) << p.first << " " << p.second;
    // The second direction is needed as well: the first loop alone would pass if the import added
    // vertices of its own.
    for (const auto& p : ours)
        EXPECT_TRUE(contains(theirs, p)) << p.first << " " << p.second;
    EXPECT_TRUE(contains(ours, {3010.25, 5020.5}));
    // The last vertex of the long chain: i is 249, so 7000 + 249 and 6000 + 249 % 5, which is
    // 6004. It shows that the end of the line wasn't lost.
    EXPECT_TRUE(contains(ours, {7249, 6004}));
}
