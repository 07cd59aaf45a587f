/*
 * Exports chosen points to text files and compares the exact bytes. A format string lays out each
 * line, and a control string of letters says which value fills each successive %s; optional
 * opening and closing lines surround the points. One test has python format the same data as an
 * independent reference, while the others use results worked out by hand. The remaining tests fix
 * the outcomes for bad input, including what is left in the file, and exercise the format parser
 * on its own.
 */
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "geodesy/points/PointExport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace {

// The fixture's four points cover rounding, a missing number, a number longer than its column,
// letters outside ASCII and an empty code.
class PointExport : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        Cfg.ndigXY = 2;
        // Heights get one decimal more than this: with 2 set, 12.3456 is written as 12.346, while
        // coordinates follow ndigXY exactly.
        Cfg.ndigH = 2;
        Add("1", 5001.234, 7002.5678, 12.3456, "K1");
        Add("", 1, 2, 3, "none"); // never written
        Add("123456789", -15.5, 0.004, 0, "Łąka");
        Add("12a", 100, 200.1, 301.25, "");
    }
    // The unique_ptr vector owns the points, and the second vector holds the plain pointers that
    // the export takes.
    void Add(const QString& n, double x, double y, double h, const QString& k)
    {
        owned.push_back(std::make_unique<T_Free_Point>(n, x, y, h, k, 0, clBlack));
        points.push_back(owned.back().get());
    }
    // Opened without text translation, so the CR LF line ends stay visible to the comparisons.
    QByteArray Read(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    std::vector<std::unique_ptr<T_Free_Point>> owned;
    std::vector<T_Free_Point*> points;
};

} // namespace

// Every line is what python3's '%' makes of the same format and slots; the
// slots themselves are worked out by python from the points' numbers.
TEST_F(PointExport, LinesMatchPythonFormatting)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    struct Case {
        QString fmt, ctrl;
    };
    // When there are more letters than conversions, " %s" is appended for each one missing:
    // "%s;%s" with nxyxy becomes "%s;%s %s %s %s".
    const Case cases[] = {
        {"%s %s %s", "nxyhk"}, // two " %s" appended
        {"%12s %12s %12s %12s", "nxyh"},
        {"%-5.5s       %10.10s  %10.10s     %9.9s", "nxyh"},
        {"%12s %12s %12s %12s %12s 80 N", "nxyhk"},
        {"|%12s|%12s|%12s|", "nxy"},
        {"1111%s %12s %12s 80 T", "nxy"},
        {"%s,%s,%s", "nyx"},
        {"%s;%s", "nxyxy"},
        {"%-+ #08.3s|%.s|%%|%3s", "nkx"},
        {"%s %s", "k"}, // a slot not named stays empty
    };
    QJsonArray jcases;
    for (const Case& c : cases) {
        const QString file = home->File("out.txt");
        const TExportOutcome o = ExpGenericFile(points, file, c.fmt, c.ctrl, "przed", "po");
        ASSERT_EQ(o.Result, TExportResult::Written) << c.fmt.toStdString();
        // Only point lines are counted. The point without a number and the opening and closing
        // lines are left out.
        EXPECT_EQ(o.PointLines, 3);
        // The file is in Windows-1250, whose bytes need not form valid JSON text, so they travel
        // as base64.
        jcases.append(QJsonObject{{"fmt", c.fmt}, {"ctrl", c.ctrl}, {"got", QString::fromLatin1(Read(file).toBase64())}});
    }
    QJsonArray jpoints;
    for (const T_Free_Point* p : points)
        jpoints.append(QJsonObject{{"n", p->Number}, {"x", p->X}, {"y", p->Y}, {"h", p->Height}, {"k", p->Code}});
    const QByteArray input = QJsonDocument(QJsonObject{{"cases", jcases}, {"points", jpoints}}).toJson();
    // The script rebuilds each expected file from the raw coordinates. It pads the slots to ten
    // with empty strings but passes on only as many as there are conversions, because python's '%'
    // rejects surplus arguments. Cases that differ are printed with both byte strings; otherwise
    // it prints OK.
    const char* script = R"PY(
import base64, json, sys
d = json.load(sys.stdin)
bad = []
for c in d["cases"]:
    fmt, ctrl = c["fmt"], c["ctrl"]
    fmt += " %s" * max(0, len(ctrl) - fmt.count("%"))
    lines = ["przed"]
    for p in d["points"]:
        if not p["n"]:
            continue
        val = {"n": p["n"], "x": "%.2f" % p["x"], "y": "%.2f" % p["y"], "h": "%.3f" % p["h"], "k": p["k"]}
        slots = [val[ch] for ch in ctrl] + [""] * (10 - len(ctrl))
        convs = fmt.replace("%%", "").count("%")
        lines.append(fmt % tuple(slots[:convs]))
    lines.append("po")
    want = "".join(l + "\r\n" for l in lines).encode("cp1250")
    got = base64.b64decode(c["got"])
    if got != want:
        bad.append("%s|%s: %r != %r" % (fmt, ctrl, got, want))
print("\n".join(bad) if bad else "OK")
)PY";
    int code = -1;
    const QByteArray result = RunCommand("python3", {"-c", script}, input, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result.trimmed(), QByteArray("OK"));
}

TEST_F(PointExport, FixedWidthLineByHand)
{
    const QString file = home->File("f.txt");
    ExpGenericFile(points, file, "%-5.5s       %10.10s  %10.10s     %9.9s", "nxyh", "", "");
    // The precision cuts and the width pads: 123456789 becomes 12345 under %-5.5s. In the first
    // line, 4 spaces of padding, 7 from the format and 3 before 5001.23 make 14. Empty opening and
    // closing texts produce no line at all.
    EXPECT_EQ(Read(file), QByteArray("1              5001.23     7002.57        12.346\r\n"
                                     "12345           -15.50        0.00         0.000\r\n"
                                     "12a             100.00      200.10       301.250\r\n"));
}

TEST_F(PointExport, CommaSeparatorBecomesADotInEverySlot)
{
    // While the guard lives, the decimal separator is a comma. The file must still show dots, as
    // in 5001.23.
    const SeparatorGuard comma(QLatin1Char(','));
    const QString file = home->File("c.txt");
    // Keeps only the first point for the export. The objects themselves remain in the owning
    // vector.
    points.resize(1);
    ExpGenericFile(points, file, "%s %s %s", "xyh", "", "");
    EXPECT_EQ(Read(file), QByteArray("5001.23 7002.57 12.346\r\n"));
}

TEST_F(PointExport, StopsAndRefusals)
{
    const QString file = home->File("s.txt");
    // Capitals end the export at once: only the opening line.
    TExportOutcome o = ExpGenericFile(points, file, "", "NXYH", "B", "A");
    EXPECT_EQ(o.Result, TExportResult::ControlEnded);
    EXPECT_EQ(Read(file), QByteArray("B\r\n"));
    // A letter outside the five ends it there too.
    o = ExpGenericFile(points, file, "%s %s", "nq", "", "A");
    EXPECT_EQ(o.Result, TExportResult::ControlEnded);
    EXPECT_EQ(Read(file), QByteArray());

    // Conversions other than %s never reach a formatter: the format error,
    // the lines before it kept.
    for (const char* bad : {"%d %s", "%s %", "%*s", "%s%s%s%s%s%s%s%s%s%s%s", "%12.3f", "%ls", "%1001s"}) {
        o = ExpGenericFile(points, file, bad, "nx", "B", "A");
        EXPECT_EQ(o.Result, TExportResult::FormatError) << bad;
        EXPECT_FALSE(ExportOutcomeMessage(o, file).isEmpty());
        EXPECT_EQ(Read(file), QByteArray("B\r\n")) << bad;
    }

    // More letters than slots: refused before the file is made.
    const QString fresh = home->File("never.txt");
    // Eleven letters exceed the ten slots. Exactly ten are accepted below, even with an empty
    // format, where every conversion is appended.
    o = ExpGenericFile(points, fresh, "", "nxyhknxyhkn", "", "");
    EXPECT_EQ(o.Result, TExportResult::ControlTooLong);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(ExpGenericFile(points, fresh, "", "nxyhknxyhk", "", "").Result, TExportResult::Written);

    // Nothing chosen, or only a point without a number (never written): no
    // file, and the message says which file was not written and why.
    const QString none = home->File("none.txt");
    // The second choice is the numberless point added in SetUp. It must end just like an empty
    // choice.
    for (const std::vector<T_Free_Point*>& chosen : {std::vector<T_Free_Point*>{}, std::vector{points[1]}}) {
        o = ExpGenericFile(chosen, none, "", "nxyh", "B", "A");
        EXPECT_EQ(o.Result, TExportResult::Nothing);
        EXPECT_EQ(ExportOutcomeMessage(o, none),
                  QStringLiteral("Nie zapisano pliku ") + none + QStringLiteral(": nie wybrano żadnego punktu z numerem"));
        EXPECT_FALSE(QFile::exists(none));
    }

    // A file that cannot be made is a failure, not a success.
    o = ExpGenericFile(points, home->File("no/such/dir/x.txt"), "", "nxyh", "", "");
    EXPECT_EQ(o.Result, TExportResult::WriteError);
    EXPECT_FALSE(ExportOutcomeMessage(o, "x").isEmpty());
}

TEST_F(PointExport, SlotFormatReadsOnlyStrings)
{
    TSlotFormat f;
    ASSERT_TRUE(f.Parse("<%5s|%-5s|%.2s|%%>"));
    // %% prints a percent sign and uses up no slot, so the three values go to the three real
    // conversions.
    EXPECT_EQ(f.Apply({"ab", "cd", "xyz"}), QStringLiteral("<   ab|cd   |xy|%>"));
    // Fewer slots than conversions: empty strings.
    EXPECT_EQ(f.Apply({"ab"}), QStringLiteral("<   ab|     ||%>"));
    EXPECT_FALSE(f.Parse("%n"));
    EXPECT_FALSE(f.Parse("%"));
    EXPECT_FALSE(f.Error().isEmpty());
}
