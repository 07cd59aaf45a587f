#pragma once
// The table of the table wizard: cells, column widths and row heights in
// pixels of the wizard's grid, column alignments; its table file (.tvb),
// the import of a Zentrix text report, and the drawing onto the map as
// two-point lines and texts. Pixels become paper through the screen
// viewport's pixel size, so a drawn table has on paper the size its grid
// has on the screen.
#include "platform/Font.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class IniFile;
class T_Viewport;

class T_Tabel {
public:
    // The alignment table's length, and the rows kept.
    static constexpr int MaxColumns = 500;
    static constexpr int MaxRows = 500;
    // What the wizard's spin edits offer.
    static constexpr int SpinColumns = 60;
    static constexpr int SpinRows = 150;
    static constexpr int DefaultColWidth = 64;
    // A column with no width in the file: 26 mm.
    static constexpr int DefaultWidthTenths = 260;

    enum TAlign : std::uint8_t { alLeft = 0, alCentre = 1, alRight = 2 };

    T_Tabel();

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // New rows and columns are empty, of the default size, left aligned;
    // counts are kept between 1 and the maximum.
    void Resize(int Rows, int Cols);

    // Rows and columns from 1.
    QString Cell(int Row, int Col) const;
    void SetCell(int Row, int Col, const QString& Text);
    int ColWidth(int Col) const;
    void SetColWidth(int Col, int Pixels);
    int RowHeight(int Row) const;
    void SetRowHeight(int Row, int Pixels);
    TAlign Align(int Col) const;
    void SetAlign(int Col, TAlign A);

    // The height new rows get, and every row after a font change.
    int DefaultRowHeight = 20;
    void SetAllRowHeights(int Pixels);
    void Clear();

    // Row and column commands; each keeps at least one row and one column,
    // and alignments and widths travel with their columns.
    void DeleteRow(int Row);
    void DeleteColumn(int Col);
    void InsertRow(int Row);
    void InsertColumn(int Col);

    // The font of the texts and whether they hide the map under them.
    TFont Font;
    bool HideFont = false;

    // The table file. Writing erases [Wyrownanie], [SzerKolumn] and
    // [Elementy] first (other sections stay); row heights, the font and
    // the hide flag are not stored. PixelSize: paper metres per pixel.
    void Write(IniFile& File, double PixelSize) const;
    // Missing keys give one row, one column, empty cells and 26 mm widths;
    // counts beyond the maxima are cut and Warning says so.
    void Read(const IniFile& File, double PixelSize, QString& Warning);
    // Zentrix's text report: the rows after the first "+--" line, cells
    // between '|' with every blank removed, at most SpinRows rows of
    // SpinColumns cells. A report without "+--" leaves one empty cell.
    void ImportReport(const QString& Text);

    // The size on the map in terrain metres (along X, along Y) at the
    // viewport's pixel size and scale.
    void MapSize(const T_Viewport& Screen, double& SizeX, double& SizeY) const;
    // Draws the table into MapObjects with its top left corner at (X0, Y0)
    // in one undo step, with the active layer, colour, line code and width.
    // TextWidth: a cell text's width in grid pixels.
    void Draw(double X0, double Y0, const T_Viewport& Screen,
              const std::function<double(const QString&)>& TextWidth) const;

private:
    int rows_ = 0, cols_ = 0;
    std::vector<QString> cells_; // rows_ x cols_, row after row
    std::vector<int> widths_, heights_;
    std::vector<TAlign> aligns_;
};

// Text widths measured with the font as the screen draws it.
std::function<double(const QString&)> ScreenTextWidth(const TFont& Font);
