#include "document/Tabelka.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "platform/IniFile.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString SecSize = QStringLiteral("Rozmiar");
const QString SecAlign = QStringLiteral("Wyrownanie");
const QString SecWidths = QStringLiteral("SzerKolumn");
const QString SecCells = QStringLiteral("Elementy");

QString ColKey(int Col)
{
    return QStringLiteral("Kol") + QString::number(Col);
}

QString CellKey(int Row, int Col)
{
    return QStringLiteral("(%1,%2)").arg(Row).arg(Col);
}

} // namespace

T_Tabel::T_Tabel()
{
    Resize(10, 4);
}

void T_Tabel::Resize(int Rows, int Cols)
{
    Rows = std::clamp(Rows, 1, MaxRows);
    Cols = std::clamp(Cols, 1, MaxColumns);
    std::vector<QString> cells(std::size_t(Rows) * std::size_t(Cols));
    for (int r = 0; r < std::min(Rows, rows_); ++r)
        for (int c = 0; c < std::min(Cols, cols_); ++c)
            cells[std::size_t(r * Cols + c)] = std::move(cells_[std::size_t(r * cols_ + c)]);
    cells_ = std::move(cells);
    heights_.resize(std::size_t(Rows), DefaultRowHeight);
    widths_.resize(std::size_t(Cols), DefaultColWidth);
    aligns_.resize(std::size_t(Cols), alLeft);
    rows_ = Rows;
    cols_ = Cols;
}

QString T_Tabel::Cell(int Row, int Col) const
{
    if (Row < 1 || Row > rows_ || Col < 1 || Col > cols_)
        return QString();
    return cells_[std::size_t((Row - 1) * cols_ + Col - 1)];
}

void T_Tabel::SetCell(int Row, int Col, const QString& Text)
{
    if (Row >= 1 && Row <= rows_ && Col >= 1 && Col <= cols_)
        cells_[std::size_t((Row - 1) * cols_ + Col - 1)] = Text;
}

int T_Tabel::ColWidth(int Col) const
{
    return Col >= 1 && Col <= cols_ ? widths_[std::size_t(Col - 1)] : 0;
}

void T_Tabel::SetColWidth(int Col, int Pixels)
{
    if (Col >= 1 && Col <= cols_)
        widths_[std::size_t(Col - 1)] = std::max(Pixels, 0);
}

int T_Tabel::RowHeight(int Row) const
{
    return Row >= 1 && Row <= rows_ ? heights_[std::size_t(Row - 1)] : 0;
}

void T_Tabel::SetRowHeight(int Row, int Pixels)
{
    if (Row >= 1 && Row <= rows_)
        heights_[std::size_t(Row - 1)] = std::max(Pixels, 0);
}

T_Tabel::TAlign T_Tabel::Align(int Col) const
{
    return Col >= 1 && Col <= cols_ ? aligns_[std::size_t(Col - 1)] : alLeft;
}

void T_Tabel::SetAlign(int Col, TAlign A)
{
    if (Col >= 1 && Col <= cols_)
        aligns_[std::size_t(Col - 1)] = A > alRight ? alLeft : A;
}

void T_Tabel::SetAllRowHeights(int Pixels)
{
    DefaultRowHeight = std::max(Pixels, 1);
    std::fill(heights_.begin(), heights_.end(), DefaultRowHeight);
}

void T_Tabel::Clear()
{
    for (QString& s : cells_)
        s.clear();
}

void T_Tabel::DeleteRow(int Row)
{
    if (Row < 1 || Row > rows_)
        return;
    if (rows_ == 1) {
        for (int c = 1; c <= cols_; ++c)
            SetCell(1, c, QString());
        return;
    }
    const auto first = cells_.begin() + std::ptrdiff_t((Row - 1) * cols_);
    cells_.erase(first, first + cols_);
    heights_.erase(heights_.begin() + (Row - 1));
    --rows_;
}

void T_Tabel::DeleteColumn(int Col)
{
    if (Col < 1 || Col > cols_)
        return;
    if (cols_ == 1) {
        // The only data column stays, emptied.
        for (int r = 1; r <= rows_; ++r)
            SetCell(r, 1, QString());
        return;
    }
    for (int r = rows_; r >= 1; --r)
        cells_.erase(cells_.begin() + std::ptrdiff_t((r - 1) * cols_ + Col - 1));
    widths_.erase(widths_.begin() + (Col - 1));
    aligns_.erase(aligns_.begin() + (Col - 1));
    --cols_;
}

void T_Tabel::InsertRow(int Row)
{
    if (Row < 1 || Row > rows_ || rows_ >= MaxRows)
        return;
    cells_.insert(cells_.begin() + std::ptrdiff_t((Row - 1) * cols_), std::size_t(cols_), QString());
    heights_.insert(heights_.begin() + (Row - 1), DefaultRowHeight);
    ++rows_;
}

void T_Tabel::InsertColumn(int Col)
{
    if (Col < 1 || Col > cols_ || cols_ >= MaxColumns)
        return;
    for (int r = rows_; r >= 1; --r)
        cells_.insert(cells_.begin() + std::ptrdiff_t((r - 1) * cols_ + Col - 1), QString());
    widths_.insert(widths_.begin() + (Col - 1), DefaultColWidth);
    aligns_.insert(aligns_.begin() + (Col - 1), alLeft);
    ++cols_;
}

void T_Tabel::Write(IniFile& File, double PixelSize) const
{
    File.WriteInteger(SecSize, QStringLiteral("Kolumn"), cols_);
    File.WriteInteger(SecSize, QStringLiteral("Wierszy"), rows_);
    File.EraseSection(SecAlign);
    File.EraseSection(SecWidths);
    File.EraseSection(SecCells);
    for (int c = 1; c <= cols_; ++c) {
        File.WriteInteger(SecAlign, ColKey(c), Align(c));
        File.WriteInteger(SecWidths, ColKey(c), int(std::lround(ColWidth(c) * PixelSize * 10000)));
    }
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= cols_; ++c)
            File.WriteString(SecCells, CellKey(r, c), Cell(r, c));
}

void T_Tabel::Read(const IniFile& File, double PixelSize, QString& Warning)
{
    Warning.clear();
    int cols = File.ReadInteger(SecSize, QStringLiteral("Kolumn"), 1);
    int rows = File.ReadInteger(SecSize, QStringLiteral("Wierszy"), 1);
    if (cols > MaxColumns) {
        Warning = QStringLiteral("Tabela ma %1 kolumn; odczytano pierwsze %2.").arg(cols).arg(MaxColumns);
        cols = MaxColumns;
    }
    if (rows > MaxRows) {
        if (!Warning.isEmpty())
            Warning += QLatin1Char('\n');
        Warning += QStringLiteral("Tabela ma %1 wierszy; odczytano pierwsze %2.").arg(rows).arg(MaxRows);
        rows = MaxRows;
    }
    cells_.clear();
    widths_.clear();
    aligns_.clear();
    rows_ = cols_ = 0;
    // Row heights stay as they are for the rows that remain.
    Resize(std::max(rows, 1), std::max(cols, 1));
    for (int c = 1; c <= cols_; ++c) {
        const int a = File.ReadInteger(SecAlign, ColKey(c), 0);
        SetAlign(c, a >= alLeft && a <= alRight ? TAlign(a) : alLeft);
        const int tenths = File.ReadInteger(SecWidths, ColKey(c), DefaultWidthTenths);
        int px = PixelSize > 0 ? int(std::lround(tenths / 10000.0 / PixelSize)) : DefaultColWidth;
        SetColWidth(c, std::clamp(px, 0, 100000));
    }
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= cols_; ++c)
            SetCell(r, c, File.ReadString(SecCells, CellKey(r, c), QString()));
}

void T_Tabel::ImportReport(const QString& Text)
{
    const QStringList lines = Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int i = 0;
    while (i < lines.size() && !lines[i].contains(QStringLiteral("+--")))
        ++i;
    Clear();
    if (i >= lines.size()) {
        Resize(1, 1);
        return;
    }
    Resize(SpinRows, SpinColumns);
    Clear();
    int filled = 0, lastPieces = 0;
    for (++i; i < lines.size() && filled < SpinRows; ++i) {
        const QString& line = lines[i];
        if (!line.contains(QLatin1Char('|')) || line.contains(QStringLiteral("+--")))
            continue;
        ++filled;
        const QStringList pieces = line.split(QLatin1Char('|'));
        int stored = 0;
        for (int p = 1; p < pieces.size() && stored < SpinColumns; ++p) {
            const QString cell = StripSpacesAndTabs(pieces[p]);
            if (cell.isEmpty())
                break;
            SetCell(filled, ++stored, cell);
        }
        lastPieces = stored;
    }
    Resize(filled + 1, std::max(lastPieces, 1));
}

void T_Tabel::MapSize(const T_Viewport& Screen, double& SizeX, double& SizeY) const
{
    long long h = 0, w = 0;
    for (int px : heights_)
        h += px;
    for (int px : widths_)
        w += px;
    SizeX = double(h + 1) * Screen.PixelSizeX * Screen.Scale;
    SizeY = double(w + 1) * Screen.PixelSizeY * Screen.Scale;
}

void T_Tabel::Draw(double X0, double Y0, const T_Viewport& Screen,
                   const std::function<double(const QString&)>& TextWidth) const
{
    if (!MapObjects)
        return;
    const double dx = Screen.PixelSizeX * Screen.Scale;
    const double dy = Screen.PixelSizeY * Screen.Scale;
    // The Kraków local system shows both axes reversed: the table grows
    // towards larger X and smaller Y, so that on its screen it still runs
    // right and down, texts inside their cells.
    const bool krakow = Cfg.Strefa65 == 9;
    const double sx = krakow ? 1 : -1;
    const double sy = krakow ? -1 : 1;
    const double background = HideFont ? HideBackgroundOn : HideBackgroundOff;
    const auto line = [](double x1, double y1, double x2, double y2) {
        auto* l = new T_Line(x1, y1, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
        l->AddPoint(x1, y1);
        l->AddPoint(x2, y2);
        l->SetExtends();
        MapObjects->Add(l);
    };
    TUndoStep step;
    double x = X0;
    for (int r = 1; r <= rows_; ++r) {
        const double x2 = x + sx * RowHeight(r) * dx;
        double y = Y0;
        for (int c = 1; c <= cols_; ++c) {
            const double y2 = y + sy * ColWidth(c) * dy;
            if (c == 1)
                line(x, y, x2, y);
            if (r == 1)
                line(x, y, x, y2);
            line(x, y2, x2, y2);
            line(x2, y, x2, y2);
            const QString text = Cell(r, c);
            if (!text.isEmpty()) {
                const double w = (TextWidth ? TextWidth(text) : 0) * dy;
                const double m = 2 * dy;
                double ty = y + sy * m;
                if (Align(c) == alCentre)
                    ty = y + sy * (std::fabs(y2 - y) - w) / 2;
                else if (Align(c) == alRight)
                    ty = y2 - sy * (w + m);
                MapObjects->Add(new T_Text(x + sx * 2 * dx, ty, 0, background, Font, text, ActiveLayer, ActiveColor));
            }
            y = y2;
        }
        x = x2;
    }
}

std::function<double(const QString&)> ScreenTextWidth(const TFont& Font)
{
    const QFontMetricsF metrics(Font.ToQFont());
    return [metrics](const QString& Text) { return metrics.horizontalAdvance(Text); };
}
