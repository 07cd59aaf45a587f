/*
 * The tests here check an exported drawing along two independent paths. One opens the file with
 * DGNOpen and keeps the elements together with their raw bytes; the other runs ogrinfo and turns
 * its printed text into plain records. Export comes first, because it returns the path that both
 * readers take. It works on the global map, so the fixture sets the view scale before each test
 * and empties the tables after it.
 */
#pragma once
// What the DGN tests share: the seed written into the test's home, an
// export of the global map, its elements as our reader sees them, and the
// features as GDAL's ogrinfo reads them.
#include "document/Globals.h"
#include "document/render/View.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnLib.h"
#include "formats/dgn/DgnWriter.h"
#include "formats/recode/RecodeTable.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <vector>

class DgnTestBase : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        MapViewport->Scale = 500;
        // A failed ASSERT in SetUp makes gtest skip the test body, so no export runs without its
        // seed.
        ASSERT_TRUE(WriteFileAtomically(home->File(QStringLiteral("Template.dgn")), MakeSeedDgn()));
    }
    void TearDown() override
    {
        ClearTables();
        GlobalStateTest::TearDown();
    }
    // A failed export is recorded, but the path still comes back and the test goes on. Two exports
    // in one test need different names, or they share one path.
    QString Export(double ox = 0, double oy = 0, const QString& name = QStringLiteral("out.dgn"))
    {
        const QString path = home->File(name);
        EXPECT_TRUE(ExportDgn(path, ox, oy));
        return path;
    }

    // The elements after the file's header and colour table.
    struct Read {
        DGNHandle h = nullptr;
        std::vector<std::unique_ptr<TDgnElement>> all;
        explicit Read(const QString& path)
        {
            h = DGNOpen(path, 0);
            if (!h)
                return;
            // Each element returned belongs to the caller. Those passed over must be deleted here,
            // since no unique_ptr takes them; all[0] is then the first element of another type.
            while (TDgnElement* e = DGNReadElement(h)) {
                if (e->type == DGNT_TCB || e->type == DGNT_DIGITIZER_SETUP || e->type == DGNT_LEVEL_SYMBOLOGY
                    || e->type == DGNT_GROUP_DATA)
                    delete e;
                else
                    all.emplace_back(e);
            }
        }
        ~Read() { DGNClose(h); }
        // A copy would close the same handle a second time.
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;
    };

    // The offset counts bytes from the start of the raw element, and raw must hold four bytes from
    // there. The high word comes first, each word low byte first: 22 11 44 33 reads as 0x11223344.
    static std::int32_t Int32At(const TDgnElement& e, int off)
    {
        return ReadMiddleEndian32(reinterpret_cast<const unsigned char*>(e.raw.constData()) + off);
    }
};

// One feature as ogrinfo prints it.
struct OgrFeature {
    // -1 means the field was not printed; a value that is no integer gives 0.
    int Type = -1, Level = -1, ColorIndex = -1, Weight = -1, Style = -1;
    QString Text, Pen, Geometry;
    std::vector<std::pair<double, double>> Points;
};

inline std::vector<OgrFeature> OgrFeatures(const QString& path)
{
    const QByteArray out = RunCommand(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), path});
    std::vector<OgrFeature> result;
    static const QRegularExpression field(QStringLiteral("^  (\\w+) \\(\\w+[^)]*\\) = (.*)$"));
    static const QRegularExpression number(QStringLiteral("-?[0-9.]+(?:e[-+]?[0-9]+)?"));
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("OGRFeature("))) {
            result.emplace_back();
            continue;
        }
        // Lines before the first feature describe the layer and have no record to go into.
        if (result.empty())
            continue;
        OgrFeature& f = result.back();
        const auto m = field.match(line);
        if (m.hasMatch()) {
            const QString k = m.captured(1), v = m.captured(2);
            if (k == QLatin1String("Type"))
                f.Type = v.toInt();
            else if (k == QLatin1String("Level"))
                f.Level = v.toInt();
            else if (k == QLatin1String("ColorIndex"))
                f.ColorIndex = v.toInt();
            else if (k == QLatin1String("Weight"))
                f.Weight = v.toInt();
            else if (k == QLatin1String("Style"))
                f.Style = v.toInt();
            else if (k == QLatin1String("Text"))
                f.Text = v;
            continue;
        }
        // The pen line has no type in brackets, so the field pattern misses it and it cannot be
        // taken for the integer Style. The prefix is 10 characters long.
        if (line.startsWith(QLatin1String("  Style = ")))
            f.Pen = line.mid(10);
        else if (line.startsWith(QLatin1String("  LINESTRING")) || line.startsWith(QLatin1String("  POINT"))
                 || line.startsWith(QLatin1String("  POLYGON")) || line.startsWith(QLatin1String("  MULTI"))) {
            f.Geometry = line.trimmed();
            // Dropping the brackets joins rings and parts into one list: ((0 0,1 0),(2 2,3 2))
            // gives four points. A third number, the height, is ignored.
            QString coords = line.section(QLatin1Char('('), 1);
            coords.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            for (const QString& pt : coords.split(QLatin1Char(','))) {
                QStringList v;
                for (auto it = number.globalMatch(pt); it.hasNext();)
                    v << it.next().captured();
                if (v.size() >= 2)
                    f.Points.emplace_back(v[0].toDouble(), v[1].toDouble());
            }
        }
    }
    return result;
}
