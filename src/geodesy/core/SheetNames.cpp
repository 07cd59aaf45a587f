/*
 * Turns a plane point into the designation of the map sheet that holds it, and a 1965 or 2000
 * designation back into its rectangle. Naming runs from coarse to fine: a cell is split by the
 * same point again and again, each split adding a digit or a pair and narrowing the cell for the
 * next, until the scale is reached. Reading walks through the characters of the name and shrinks a
 * rectangle by the same steps. The step sizes stand in both directions, so they have to be changed
 * together.
 */
#include "geodesy/core/SheetNames.h"

#include "geodesy/core/ConvertCoordinates.h"

#include <cmath>

namespace {

// The north-west corner of the cell with row 0 and column 0, so the digits of a name can be
// multiplied by 40000 and 64000 as they stand. Sheet65ZoneOrigin steps one cell further: for zone
// 1 it gives 5640000, 4416000.
struct TablePoint {
    double x, y;
};

// One point per zone; the rows count southwards from it, the columns
// eastwards.
constexpr TablePoint Sheet65Table[5] = {
    {5680000, 4352000}, {6000000, 4352000}, {6160000, 3264000}, {5800000, 3520000}, {1000000, 128000},
};

// Cell indices are whole numbers kept as doubles: a point far outside a
// scheme gets a large number in its name, never an overflow. A point on a
// cell edge belongs to the cell below it in X and to the right of it in Y,
// on either side of the origin.
double FloorIndex(double x)
{
    return std::floor(x);
}

// Writes plain digits without an exponent, however large the number.
QString Whole(double v)
{
    return QString::number(v, 'f', 0);
}

QString TwoDigits(double v)
{
    // The negated test sends NaN to Whole as well, so only values that fit an int reach the
    // conversion. 7 becomes 07, while 123 keeps its three digits.
    if (!(std::fabs(v) < 1e9))
        return Whole(v);
    return QString::asprintf("%2.2d", int(v));
}

// The current cell (top X, left Y) split into cells of h x w; the cell of
// (X, Y) becomes current and its row and column are returned.
struct Cell {
    double top, left;

    void Split(double h, double w, double X, double Y, double& r, double& c)
    {
        // Rows count down from the top edge, columns from the left one. With top 5640000, X
        // 5630000 and h 10000 the row is 1, and top then moves to 5630000 for the next level.
        r = FloorIndex((top - X) / h);
        c = FloorIndex((Y - left) / w);
        top -= r * h;
        left += c * w;
    }
    // Expects the point inside a current cell of 2h x 2w; only then are r and c 0 or 1 and the
    // digit 1 to 4.
    QString Quarter(double h, double w, double X, double Y)
    {
        double r, c;
        Split(h, w, X, Y, r, c);
        return Whole(2 * r + c + 1);
    }
    // Expects a current cell of 5h x 5w. Row 1, column 3 gives 5 + 3 + 1, written 09.
    QString Of25(double h, double w, double X, double Y)
    {
        double r, c;
        Split(h, w, X, Y, r, c);
        return TwoDigits(5 * r + c + 1);
    }
};

// A name read left to right. Every digit is checked where it is expected:
// a dot or the end of the name there makes the whole name invalid.
class NameReader {
public:
    explicit NameReader(const QString& name) : name_(name) {}

    bool AtEnd() const { return pos_ >= name_.size(); }
    int Left() const { return int(name_.size() - pos_); }
    bool Dot()
    {
        if (AtEnd() || name_[pos_] != u'.')
            return false;
        ++pos_;
        return true;
    }
    // A number of exactly n digits.
    bool Digits(int n, int& value)
    {
        // Checking the length first keeps the loop inside the name. The position moves only once
        // all n digits are accepted, but value may hold part of a number after a failure.
        if (Left() < n)
            return false;
        value = 0;
        for (int i = 0; i < n; ++i) {
            const QChar ch = name_[pos_ + i];
            if (ch < u'0' || ch > u'9')
                return false;
            value = value * 10 + (ch.unicode() - u'0');
        }
        pos_ += n;
        return true;
    }

private:
    // Held by reference, so the string has to outlive the reader.
    const QString& name_;
    qsizetype pos_ = 0;
};

bool OnlyDigitsAndDots(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar ch : name)
        if (ch != u'.' && (ch < u'0' || ch > u'9'))
            return false;
    return true;
}

// The north-west corner (maxX, minY) carries the position; minX and maxY are worked out anew from
// the size of each level. All four have to be set before the first step, since a name may end
// there.
struct Rect {
    double minX, minY, maxX, maxY;

    // Quarter 3 and 4 lie south, 2 and 4 east.
    bool Quarter(NameReader& in, double h, double w)
    {
        int d;
        if (!in.Digits(1, d) || d < 1 || d > 4)
            return false;
        if (d == 3 || d == 4)
            maxX -= h;
        if (d == 2 || d == 4)
            minY += w;
        minX = maxX - h;
        maxY = minY + w;
        return true;
    }
    // One of 25 cells of h x w, numbered 01 to 25 row by row from the
    // north-west.
    bool Of25(NameReader& in, double h, double w)
    {
        int nn;
        if (!in.Digits(2, nn) || nn < 1 || nn > 25)
            return false;
        // Number 09 gives 8 / 5 = 1 row down and 8 % 5 = 3 columns to the right, the reverse of
        // Cell::Of25.
        maxX -= ((nn - 1) / 5) * h;
        minY += ((nn - 1) % 5) * w;
        minX = maxX - h;
        maxY = minY + w;
        return true;
    }
    // Called after the last check of a name, which is how a rejected name leaves the caller's
    // variables as they were.
    void Store(double& MinX, double& MinY, double& MaxX, double& MaxY) const
    {
        MinX = minX;
        MinY = minY;
        MaxX = maxX;
        MaxY = maxY;
    }
};

// The levels below 1:10000 as both the 1965 and the 2000 names write them
// after their dot: "N" one quarter at 1:5000, else "NN[q[.q]]".
bool ReadLowerLevels(NameReader& in, Rect& r, bool dotBeforeHalf)
{
    if (in.AtEnd())
        return true;
    // The length of the rest decides the level: a single character can only be the 1:5000 digit,
    // as the 1:2000 number takes two. The rectangle coming in has to be a 5000 x 8000 sheet, which
    // both the 2 x 2 quarters and the 5 x 5 cells fill exactly.
    if (in.Left() == 1)
        return r.Quarter(in, 2500, 4000);
    if (!r.Of25(in, 1000, 1600))
        return false;
    if (in.AtEnd())
        return true;
    // The 1965 names join the 1:1000 digit to the number (042), the 2000 names put a dot between
    // them (04.2).
    if (dotBeforeHalf && !in.Dot())
        return false;
    if (!r.Quarter(in, 500, 800))
        return false;
    if (in.AtEnd())
        return true;
    if (!in.Dot() || !r.Quarter(in, 250, 400))
        return false;
    return in.AtEnd();
}

double FalseEasting2000Zone(double Y)
{
    // The upper limit is excluded, so 8999999 is still zone 8; 0 marks an easting of no zone.
    if (Y >= 5000000 && Y < 9000000)
        return std::floor(Y / 1000000);
    return 0;
}

QString SheetRangeText(double n, int scale)
{
    int c = 0;
    switch (scale) {
    case 1000:
        c = 2;
        break;
    case 2000:
        c = 4;
        break;
    case 5000:
        c = 10;
        break;
    default:
        return Whole(n);
    }
    // Finds the group of c numbers that n falls in. For n = 7 at 1:2000, c is 4 and the remainder
    // 3, so the group starts at 7 - 3 + 1 = 5 and reads 5-8. A remainder of 0 means the last
    // number of a group; left at 0, it would make n = 8 start a group at 9.
    double r = std::fmod(n, c);
    if (r == 0)
        r = c;
    const double a = n - r + 1;
    return Whole(a) + QLatin1Char('-') + Whole(a + c - 1);
}

} // namespace

void Sheet65Size(int Scale, double& XSize, double& YSize)
{
    switch (Scale) {
    case 500:
        XSize = 250, YSize = 400;
        break;
    case 1000:
        XSize = 500, YSize = 800;
        break;
    case 2000:
        XSize = 1000, YSize = 1600;
        break;
    case 5000:
        XSize = 2500, YSize = 4000;
        break;
    case 10000:
        XSize = 5000, YSize = 8000;
        break;
    case 25000:
        XSize = 10000, YSize = 16000;
        break;
    default:
        XSize = 20000, YSize = 32000;
        break;
    }
}

void SheetWarsawSize(int Scale, double& XSize, double& YSize)
{
    switch (Scale) {
    case 1000:
        XSize = 600, YSize = 800;
        break;
    case 2000:
        XSize = 1200, YSize = 1600;
        break;
    case 5000:
        XSize = 3000, YSize = 4000;
        break;
    default:
        XSize = 300, YSize = 400;
        break;
    }
}

bool Sheet65ZoneOrigin(int Zone, double& X, double& Y)
{
    if (Zone < 1 || Zone > 5)
        return false;
    X = Sheet65Table[Zone - 1].x - 40000;
    Y = Sheet65Table[Zone - 1].y + 64000;
    return true;
}

QString SheetName65(int Zone, int Scale, double X, double Y)
{
    Cell cell;
    if (!Sheet65ZoneOrigin(Zone, cell.top, cell.left))
        return QString();
    double r, c;
    cell.Split(40000, 64000, X, Y, r, c);
    QString name = QString::number(Zone) + Whole(r + 1) + Whole(c + 1);
    if (Scale >= 100000)
        return name;
    name += QLatin1Char('.') + cell.Quarter(20000, 32000, X, Y);
    if (Scale >= 50000)
        return name;
    name += cell.Quarter(10000, 16000, X, Y);
    if (Scale >= 25000)
        return name;
    name += cell.Quarter(5000, 8000, X, Y);
    if (Scale >= 10000)
        return name;
    // The 1:5000 quarters and the 25 cells of 1:2000 both divide the 1:10000 sheet, so this branch
    // has to return rather than narrow the cell for Of25.
    if (Scale == 5000)
        return name + QLatin1Char('.') + cell.Quarter(2500, 4000, X, Y);
    name += QLatin1Char('.') + cell.Of25(1000, 1600, X, Y);
    if (Scale >= 2000)
        return name;
    name += cell.Quarter(500, 800, X, Y);
    if (Scale >= 1000)
        return name;
    return name + QLatin1Char('.') + cell.Quarter(250, 400, X, Y);
}

bool Sheet65NameToRect(const QString& Name, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    if (!OnlyDigitsAndDots(Name))
        return false;
    NameReader in(Name);
    int zone, row, column;
    if (!in.Digits(1, zone) || zone < 1 || zone > 5 || !in.Digits(1, row) || !in.Digits(1, column))
        return false;
    Rect r;
    r.maxX = Sheet65Table[zone - 1].x - row * 40000.0;
    r.minY = Sheet65Table[zone - 1].y + column * 64000.0;
    r.minX = r.maxX - 40000;
    r.maxY = r.minY + 64000;
    // Up to three quarter digits after the dot, then the lower levels
    // after a second dot.
    if (!in.AtEnd()) {
        if (!in.Dot() || !r.Quarter(in, 20000, 32000))
            return false;
        // The second dot is accepted only after all three quarter digits: whatever follows 111.1
        // has to be a digit from 1 to 4.
        if (!in.AtEnd() && !r.Quarter(in, 10000, 16000))
            return false;
        if (!in.AtEnd() && !r.Quarter(in, 5000, 8000))
            return false;
        if (!in.AtEnd() && !(in.Dot() && ReadLowerLevels(in, r, false)))
            return false;
    }
    r.Store(MinX, MinY, MaxX, MaxY);
    return true;
}

QString SheetName2000(int Scale, double X, double Y)
{
    const double zone = FalseEasting2000Zone(Y);
    if (zone == 0)
        return QString();
    // Rows count northwards here, unlike in the 1965 scheme. X 5801000 gives (5801 - 4920) / 5,
    // row 176, and Y 7500000 gives (500 - 332) / 8, column 21, so the sheet is 7.176.21.
    const double row = std::floor((std::floor(X / 1000) - 4920) / 5);
    const double column = std::floor((std::floor((Y - zone * 1000000) / 1000) - 332) / 8);
    QString name = Whole(zone) + QLatin1Char('.') + Whole(row) + QLatin1Char('.') + TwoDigits(column);
    if (Scale > 5000)
        return name;
    Cell cell{(row + 1) * 5000 + 4920000, column * 8000 + 332000 + zone * 1000000};
    if (Scale == 5000)
        return name + QLatin1Char('.') + cell.Quarter(2500, 4000, X, Y);
    name += QLatin1Char('.') + cell.Of25(1000, 1600, X, Y);
    if (Scale >= 2000)
        return name;
    name += QLatin1Char('.') + cell.Quarter(500, 800, X, Y);
    if (Scale >= 1000)
        return name;
    return name + QLatin1Char('.') + cell.Quarter(250, 400, X, Y);
}

bool Sheet2000NameToRect(const QString& Name, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    if (!OnlyDigitsAndDots(Name))
        return false;
    NameReader in(Name);
    int zone, row, column;
    if (!in.Digits(1, zone) || zone < 5 || zone > 8 || !in.Dot() || !in.Digits(3, row) || !in.Dot()
        || !in.Digits(2, column))
        return false;
    Rect r;
    r.maxX = (row + 1) * 5000.0 + 4920000;
    r.minY = column * 8000.0 + 332000 + zone * 1000000.0;
    r.minX = r.maxX - 5000;
    r.maxY = r.minY + 8000;
    if (!in.AtEnd() && !(in.Dot() && ReadLowerLevels(in, r, true)))
        return false;
    r.Store(MinX, MinY, MaxX, MaxY);
    return true;
}

QString SheetName1992(double X, double Y)
{
    double b, l, h;
    // The sheet follows from latitude and longitude, so the plane point is converted first.
    // Latitude 52.2 with longitude 21 gives N34; exactly 52 still counts as M, exactly 18 already
    // as 34.
    if (ConvertCoordinates(5, 0, 0, X, Y, 0, 0, 0, 0, 0, b, l, h, true, false) != ConvertStatus::Ok)
        return QString();
    QString name = b > 52 ? QStringLiteral("N") : QStringLiteral("M");
    if (l < 18)
        name += QStringLiteral("33");
    else if (l < 24)
        name += QStringLiteral("34");
    else
        name += QStringLiteral("35");
    return name;
}

QString SheetNameWarsaw(int Scale, double X, double Y)
{
    QString name = (X >= 0 ? QStringLiteral("N") : QStringLiteral("S"))
        + SheetRangeText(std::trunc(std::fabs(X) / 1500) + 1, Scale)
        + (Y >= 0 ? QStringLiteral("O") : QStringLiteral("W"))
        + SheetRangeText(std::trunc(std::fabs(Y) / 2000) + 1, Scale);
    // The number of basic 1500 x 2000 blocks a larger block spans each way. It has to match c in
    // SheetRangeText, and the block has to hold 5 x 5 sheets of SheetWarsawSize: at 1:1000, 2 *
    // 1500 = 5 * 600.
    int h = 1;
    switch (Scale) {
    case 1000:
        h = 2;
        break;
    case 2000:
        h = 4;
        break;
    case 5000:
        h = 10;
        break;
    }
    // Blocks and sheets count away from the origin on both sides of it.
    const double x0 = std::trunc(X / (1500.0 * h)) * 1500 * h;
    const double y0 = std::trunc(Y / (2000.0 * h)) * 2000 * h;
    double sx, sy;
    SheetWarsawSize(Scale, sx, sy);
    double u = std::trunc((X - x0) / sx);
    double w = std::trunc((Y - y0) / sy);
    // Truncation counts away from the origin, but sheets are numbered from the north-west, so rows
    // are turned round north of the origin and columns west of it. X 1000, Y 500 at 1:1000 has u =
    // 1, turned into 3, and w = 0: number 3 * 5 + 0 + 1, name "16 N1-2O1-2".
    if (X >= 0)
        u = 4 - std::fabs(u);
    if (Y < 0)
        w = 4 - std::fabs(w);
    return Whole(std::fabs(u) * 5 + std::fabs(w) + 1) + QLatin1Char(' ') + name;
}

QString SheetNameKrakow(int Scale, double X, double Y)
{
    double sx, sy;
    Sheet65Size(2000, sx, sy);
    const double r = FloorIndex(-X / sx);
    const double c = FloorIndex(Y / sy);
    // This cell serves only the letter and the last digit. The number is formed separately, from
    // the distances to -53000 and 329600, with 50 numbers to a row.
    Cell cell{-r * sx, c * sy};
    const double number = FloorIndex(std::fabs(-53000 - X) / sx) * 50 + FloorIndex(std::fabs(329600 - Y) / sy);
    QString name = Whole(number);
    if (Scale >= 2000)
        return name;
    double r1, c1;
    cell.Split(500, 800, X, Y, r1, c1);
    // The letters run backwards from D in the north-west to A in the south-east, and the digits
    // below likewise from 4 to 1. X -10200, Y 300100 gives 2118 at 1:2000, 2118C at 1:1000 and
    // 2118C-4 at 1:500.
    if (r1 + c1 == 0)
        name += QLatin1Char('D');
    else if (r1 + c1 == 1)
        name += r1 == 0 ? QLatin1Char('C') : QLatin1Char('B');
    else
        name += QLatin1Char('A');
    if (Scale >= 1000)
        return name;
    double r2, c2;
    cell.Split(250, 400, X, Y, r2, c2);
    if (r2 + c2 == 0)
        name += QStringLiteral("-4");
    else if (r2 + c2 == 1)
        name += r2 == 0 ? QStringLiteral("-3") : QStringLiteral("-2");
    else
        name += QStringLiteral("-1");
    return name;
}

QString PointSheetName(int System, int Scale, double X, double Y)
{
    // Infinity and NaN fall in no cell. SheetName65 and the Warsaw and Krakow functions have no
    // such test of their own when called directly.
    if (!std::isfinite(X) || !std::isfinite(Y))
        return QString();
    if (System >= 1 && System <= 5)
        return SheetName65(System, Scale, X, Y);
    switch (System) {
    case 6:
        return SheetName1992(X, Y);
    case 7:
        return SheetName2000(Scale, X, Y);
    case 8:
        return SheetNameWarsaw(Scale, X, Y);
    case 9:
        return SheetNameKrakow(Scale, X, Y);
    }
    return QString();
}

bool SheetNameToRect(int System, const QString& Name, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    if (System >= 1 && System <= 5)
        return Sheet65NameToRect(Name, MinX, MinY, MaxX, MaxY);
    if (System == 7)
        return Sheet2000NameToRect(Name, MinX, MinY, MaxX, MaxY);
    return false;
}
