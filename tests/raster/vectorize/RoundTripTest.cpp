// The whole road with our own engine: a map drawn to a two-colour picture at
// 1:500 (tvdtool render --mono), attached as a raster (tvdtool add-raster),
// traced (tvdtool vectorize); the traced lines and the map's lines lie
// within half a pixel of each other both ways (Hausdorff distance).
// The drawing puts a terrain point on the pixel whose centre it is, so the
// raster is attached with its pixel centres on the drawing's points: its
// corner half a pixel out from the drawn window. The screen's one-pixel pen
// stops a pixel short of a line's end, as the map is drawn and erased on
// the screen; a drawing on paper has its ends inked, so the test inks the
// end pixel of each open line before tracing.
#include "support/TestSupport.h"

#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"

#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Seg {
    double x1, y1, x2, y2;
};

double SegDist(double px, double py, const Seg& s)
{
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - s.x1 - t * dx, py - s.y1 - t * dy);
}

std::vector<Seg> Segments(const std::vector<const T_Line*>& lines)
{
    std::vector<Seg> out;
    for (const T_Line* l : lines)
        for (int i = 0; i + 1 < l->Count(); ++i)
            out.push_back({l->GetPoint(i).X, l->GetPoint(i).Y, l->GetPoint(i + 1).X, l->GetPoint(i + 1).Y});
    return out;
}

// The farthest any point of A lies from B.
double Directed(const std::vector<Seg>& a, const std::vector<Seg>& b)
{
    double worst = 0;
    for (const Seg& s : a) {
        const double len = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
        const int n = std::max(1, int(len / 0.02));
        for (int k = 0; k <= n; ++k) {
            const double px = s.x1 + (s.x2 - s.x1) * k / n, py = s.y1 + (s.y2 - s.y1) * k / n;
            double best = 1e9;
            for (const Seg& t : b)
                best = std::min(best, SegDist(px, py, t));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

class VectorizeRoundTrip : public GlobalStateTest {};

} // namespace

TEST_F(VectorizeRoundTrip, TracedLinesCoverTheMapWithinHalfAPixel)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    ASSERT_TRUE(QFileInfo::exists(tool));
    // Lines of every direction, a closed outline, a junction and a
    // crossing, within X 1000..1100, Y 2000..2100.
    const std::vector<std::vector<std::pair<double, double>>> source = {
        {{1010, 2010}, {1010, 2090}},
        {{1020, 2010}, {1090, 2080}},
        {{1030, 2020}, {1030, 2050}, {1060, 2050}, {1060, 2020}, {1030, 2020}},
        {{1070, 2010}, {1090, 2030}, {1075, 2045}, {1095, 2060}},
        {{1080, 2070}, {1080, 2095}},
        {{1070, 2082}, {1095, 2082}},
        {{1040, 2060}, {1040, 2090}},
        {{1040, 2075}, {1055, 2075}},
    };
    for (const auto& pts : source) {
        auto* l = new T_Line(0, 0, 0, 0, 0, 1.3);
        for (auto [x, y] : pts)
            l->AddPoint(x, y);
        l->SetExtends();
        MapObjects->Add(l);
    }
    const QString src = home->File(QStringLiteral("src.tvd"));
    const QString png = home->File(QStringLiteral("sheet.png"));
    const QString ras = home->File(QStringLiteral("ras.tvd"));
    const QString out = home->File(QStringLiteral("out.tvd"));
    ASSERT_TRUE(SaveMapFile(src, MapWriteVersion));
    int code = -1;
    // 1000 pixels over 100 m at 1:500.
    RunCommand(tool,
               {QStringLiteral("render"), src, png, QStringLiteral("--mono"), QStringLiteral("--size"),
                QStringLiteral("1000x1000"), QStringLiteral("--window"), QStringLiteral("1000,2000,1100,2100")},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    // Pixel (column c, row r) holds the point X 1100 - 0.1 r, Y 2000 + 0.1 c.
    QImage sheet(png);
    ASSERT_FALSE(sheet.isNull());
    sheet = sheet.convertToFormat(QImage::Format_RGB32);
    for (const auto& pts : source) {
        if (pts.front() == pts.back())
            continue;
        const int row = int(std::lround((1100 - pts.back().first) / 0.1));
        const int column = int(std::lround((pts.back().second - 2000) / 0.1));
        ASSERT_EQ(sheet.pixel(column, row), qRgb(255, 255, 255)) << "the pen already inks the end";
        sheet.setPixel(column, row, qRgb(0, 0, 0));
    }
    ASSERT_TRUE(sheet.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly).save(png, "PNG"));
    // The raster's corner: the upper-left pixel's centre, X 1100, Y 2000,
    // less half a pixel up and to the left.
    RunCommand(tool,
               {QStringLiteral("add-raster"), src, png, QStringLiteral("1100.05"), QStringLiteral("1999.95"),
                QStringLiteral("100"), QStringLiteral("100"), ras},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    const QByteArray said = RunCommand(tool, {QStringLiteral("vectorize"), ras, out}, QByteArray(), &code);
    ASSERT_EQ(code, 0) << said.constData();
    EXPECT_TRUE(said.startsWith("lines ")) << said.constData();

    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(out, doc));
    InstallMapDocument(doc);
    // The map's own lines come first, the traced ones after them.
    std::vector<const T_Line*> original, traced;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        const T_Node* n = MapObjects->GetItems(i);
        if (n->TypeTag() == otLine)
            (original.size() < source.size() ? original : traced).push_back(static_cast<const T_Line*>(n));
    }
    ASSERT_EQ(original.size(), source.size());
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(said.trimmed(), QByteArray("lines ") + QByteArray::number(qsizetype(traced.size())));
    const auto a = Segments(original), b = Segments(traced);
    // Half a pixel of 0.1 m.
    EXPECT_LE(Directed(a, b), 0.05);
    EXPECT_LE(Directed(b, a), 0.05);
}
