// Print views: the table and the views file.
#include "PrintSupport.h"

#include "print/PrintViews.h"

namespace {

// Builds views that differ by i, so a lost or swapped entry shows when tables are compared. The
// reals have few digits and are exact in binary, so they fit the 15 significant digits of the
// file's real form and can come back equal.
TPrintView SampleView(int i)
{
    TPrintView v;
    v.Name = QStringLiteral("Arkusz żółty %1").arg(i);
    v.X = 5739847.25 + i;
    v.Y = 7512345.125 - i;
    v.Rotation = -12.5 * i;
    v.minx = 5739000.5;
    v.miny = 7512000;
    v.maxx = 5740000.75;
    v.maxy = 7513000;
    // Even i gives portrait and odd i landscape, so views 0 to 2 exercise both flags.
    v.Portrait = i % 2 == 0;
    return v;
}

} // namespace

// The 23-character real against python's decimal reading of the same
// double.
TEST(PrintViewFile, RealFormMatchesPythonDecimal)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    const double values[] = {5739847.25, -0.5, 0, 1e-5, 1e20, -7512345.125, 123.456};
    // Decimal(float(a)) holds the double's exact value, so the only rounding is to 15 significant
    // digits. 5739847.25 splits into 5.73984725000000 and 6, printed with a leading space as "
    // 5.73984725000000E+0006". The exponent of zero is set to 0 by hand.
    QStringList args{QStringLiteral("-c"), QStringLiteral(
        "import sys\n"
        "from decimal import Decimal\n"
        "for a in sys.argv[1:]:\n"
        "    d = Decimal(float(a))\n"
        "    m, e = format(abs(d), '.14E').split('E')\n"
        "    e = 0 if d == 0 else int(e)\n"
        "    print(('-' if d < 0 else ' ') + m + 'E' + ('+' if e >= 0 else '-') + '%04d' % abs(e))\n")};
    // 17 significant digits identify a double uniquely, so python parses back the very value
    // tested here.
    for (double v : values)
        args << QString::number(v, 'g', 17);
    // The lines are not trimmed, because the leading space is the sign position of non-negative
    // numbers.
    const QStringList expected = QString::fromLatin1(RunCommand(QStringLiteral("python3"), args)).split(
        QLatin1Char('\n'), Qt::SkipEmptyParts);
    // If python fails, the list comes out short, and stopping here keeps the loop from indexing
    // past its end.
    ASSERT_EQ(expected.size(), int(std::size(values)));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(FormatViewReal(values[i]), expected[int(i)]) << values[i];
        // Sign, digit, point, 14 decimals, E, exponent sign and 4 exponent digits: 1+1+1+14+1+1+4
        // = 23.
        EXPECT_EQ(FormatViewReal(values[i]).size(), 23);
    }
    EXPECT_EQ(FormatViewReal(5739847.25), QStringLiteral(" 5.73984725000000E+0006"));
    EXPECT_EQ(FormatViewReal(-0.5), QStringLiteral("-5.00000000000000E-0001"));
}

// One view as the file lays it out: CR LF lines, the rotation before the
// window, the name in Windows-1250.
TEST(PrintViewFile, FileLayoutOfOneView)
{
    TPrintViews views;
    TPrintView v;
    v.Name = QStringLiteral("Łąka");
    v.X = 5739847.25;
    v.Y = -0.5;
    v.Rotation = 50;
    v.minx = 1;
    v.miny = 2;
    v.maxx = 3;
    v.maxy = 4;
    v.Portrait = true;
    ASSERT_TRUE(views.Add(v));
    // Bytes A3 and B9 are Ł and ą in Windows-1250. The window values 1 to 4 all differ, which pins
    // the order minx, miny, maxx, maxy.
    const QByteArray expected = QByteArray("[VIEWS]\r\n1\r\n") + QByteArray("\xa3\xb9ka\r\n")
        + " 5.73984725000000E+0006\r\n-5.00000000000000E-0001\r\n 5.00000000000000E+0001\r\n"
          " 1.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n 3.00000000000000E+0000\r\n"
          " 4.00000000000000E+0000\r\nTRUE\r\n=\r\n";
    EXPECT_EQ(views.ToBytes(), expected);
}

TEST(PrintViewFile, SaveThenLoadGivesTheSameTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("widoki.txt"));
    TPrintViews views;
    for (int i = 0; i < 3; ++i)
        views.Add(SampleView(i));
    ASSERT_TRUE(views.SaveView(file));
    TPrintViews read;
    // A view already in the table must be replaced by loading, not kept: the count below is 3, not
    // 4.
    read.Add(SampleView(9));
    ASSERT_EQ(read.LoadViews(file), TPrintViews::TLoad::Loaded);
    ASSERT_EQ(read.ViewsCntr(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read.View(i), views.View(i)) << i;
}

// Only "FALSE" is landscape; names longer than 100 characters are cut.
TEST(PrintViewFile, FlagsAndLongNamesAsRead)
{
    // Each number equals its place among the seven reals, so Rotation must read 3 and minx 4.
    // Reading thus also accepts plain integers, not just the 23-character form.
    auto file = [](const QByteArray& Flag, const QByteArray& Name) {
        return "[VIEWS]\r\n1\r\n" + Name + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n" + Flag + "\r\n=\r\n";
    };
    struct Case {
        QByteArray flag;
        bool portrait;
    };
    for (const Case& c : {Case{"FALSE", false}, Case{"false", true}, Case{"TRUE", true}, Case{"", true}}) {
        TPrintViews views;
        ASSERT_EQ(views.LoadFromBytes(file(c.flag, "a")), TPrintViews::TLoad::Loaded) << c.flag.constData();
        EXPECT_EQ(views.View(0).Portrait, c.portrait) << c.flag.constData();
        EXPECT_EQ(views.View(0).Rotation, 3);
        EXPECT_EQ(views.View(0).minx, 4);
    }
    TPrintViews views;
    ASSERT_EQ(views.LoadFromBytes(file("FALSE", QByteArray(120, 'n'))), TPrintViews::TLoad::Loaded);
    // Only the name is cut: the 20 extra characters must not spill into the next line, or the
    // numbers after it would fail to load.
    EXPECT_EQ(views.View(0).Name, QString(100, QLatin1Char('n')));
    // Bare LF lines read the same.
    ASSERT_EQ(views.LoadFromBytes(file("FALSE", "lf").replace("\r\n", "\n")), TPrintViews::TLoad::Loaded);
    EXPECT_EQ(views.View(0).Name, QStringLiteral("lf"));
}

// A file that is no views file is passed over; a damaged one is refused
// with a reason, the table unchanged either way.
TEST(PrintViewFile, BadFilesLeaveTheTable)
{
    const QByteArray view = "v\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nTRUE\r\n=\r\n";
    struct Case {
        QByteArray bytes;
        TPrintViews::TLoad result;
    };
    // The header must match exactly, in case and without a leading space. Counts 2, 51 and
    // 2147483647 announce more views than the single one that follows. Cutting 3 bytes removes the
    // closing "=" line, and "abc" stands where the rotation belongs.
    const Case cases[] = {
        {"[views]\r\n1\r\n" + view, TPrintViews::TLoad::NotViews},
        {"", TPrintViews::TLoad::NotViews},
        {" [VIEWS]\r\n1\r\n" + view, TPrintViews::TLoad::NotViews},
        {"[VIEWS]\r\n", TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\nx\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n-1\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n51\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n2147483647\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n2\r\n" + view, TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n1\r\n" + view.left(view.size() - 3), TPrintViews::TLoad::Bad},
        {"[VIEWS]\r\n1\r\nv\r\n1\r\n2\r\nabc\r\n4\r\n5\r\n6\r\n7\r\nTRUE\r\n=\r\n", TPrintViews::TLoad::Bad},
    };
    for (const Case& c : cases) {
        TPrintViews views;
        views.Add(SampleView(1));
        QString error;
        EXPECT_EQ(views.LoadFromBytes(c.bytes, &error), c.result) << c.bytes.constData();
        // Only Bad fills in the reason; NotViews leaves it empty, so a caller can pass over such a
        // file silently.
        EXPECT_EQ(error.isEmpty(), c.result != TPrintViews::TLoad::Bad) << c.bytes.constData();
        ASSERT_EQ(views.ViewsCntr(), 1);
        EXPECT_EQ(views.View(0), SampleView(1));
    }
}

// No views, no file: an old one stays; a failed write keeps the old file
// whole.
TEST(PrintViewFile, NoViewsOrAFailedWriteKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("widoki.txt"));
    WriteAll(file, "old\r\n");
    TPrintViews views;
    // Saving an empty table reports success without touching the disk, so true does not mean that
    // a views file was written.
    EXPECT_TRUE(views.SaveView(file));
    EXPECT_EQ(ReadBytes(file), QByteArray("old\r\n"));
    views.Add(SampleView(0));
    QFile::setPermissions(file, QFile::ReadOwner);
    QString error;
    EXPECT_FALSE(views.SaveView(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(file), QByteArray("old\r\n"));
    // With write permission back, the same table saves, which ties the refusal above to the file's
    // permissions.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(views.SaveView(file));
    EXPECT_TRUE(ReadBytes(file).startsWith("[VIEWS]\r\n1\r\n"));
}
