#pragma once
// The element writer: a design file made from a seed. One element of each
// kind is taken from the seed as a prototype; every element written is a
// copy of its prototype's bytes with the geometry and symbology patched in.
// Cells are bracketed by a header written first and rewritten when the cell
// is complete. The file is built in memory and written through the atomic
// writer when it is closed, so a failed export leaves no file behind.
#include "formats/dgn/DgnLib.h"
#include "platform/Color.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Capacity of DgnPoints and of the text buffer.
constexpr int DgnMaxPoints = 10001;
constexpr int DgnMaxTextChars = 255;

struct TDgnWriterState {
    DGNHandle seed = nullptr; // held open until CloseDgn; its transform is the export's
    QString fileName;
    QByteArray out; // the new file; its last two bytes are the end marker until CloseDgn
    // Prototypes, which double as the current element of their kind.
    std::unique_ptr<TDgnElement> lineString, shape, arc, ellipse, text, cellHeader, colorTable;
    std::vector<TDgnPoint> DgnPoints = std::vector<TDgnPoint>(DgnMaxPoints);
    QByteArray textBuffer; // the next text's characters, 8-bit
    TColor DgnColors[256] = {};
    int colorCount = 0;

    // Open cells, innermost last: where each header stands, its bytes, the
    // words written inside it and the box of what it holds.
    struct OpenCell {
        qint64 headerPos = 0;
        QByteArray header;
        qint64 words = 0;
        bool hasBox = false;
        double minx = 0, miny = 0, maxx = 0, maxy = 0;
    };
    std::vector<OpenCell> cells;
};

// The writer of the export in progress (nullptr between exports).
TDgnWriterState* DgnWriter();

// False (and no writer) when the seed cannot be read or lacks one of the
// seven prototypes: cell header, line string, shape, arc, filled ellipse,
// text and (in the new file) the colour table.
bool CreateDgnFromSeed(const QString& SeedName, const QString& NewName, int SubUnitsPerMaster, double OriginX,
                       double OriginY, double OriginZ, int UorPerSubUnit, const QByteArray& MasterUnits,
                       const QByteArray& SubUnits);
// Element writes from the prototype records (DgnPoints and the text buffer
// for the vertices and characters).
void WriteDgnLineString();
void WriteDgnShape();
void WriteDgnArc();
void WriteDgnEllipse();
void WriteDgnText();
void WriteDgnCellHeader();
// Closes the innermost open cell; a cell that holds nothing is taken out
// of the file again.
void FinishDgnCell();
void RewriteDgnColorTable();
// Ends the file and writes it (atomically); false with Error when the
// write failed. The writer is gone afterwards either way.
bool CloseDgn(QString* Error = nullptr);
// Drops the export in progress without writing anything.
void AbandonDgn();

// Helpers on an element's bytes.
void SetElementSymbology(TDgnElement& Element, int Style, int Weight, int Color);
void SetElementComplex(TDgnElement& Element, bool Flag);
void SetElementLevel(TDgnElement& Element, int Level);
void SetElementRange(DGNHandle Handle, QByteArray& Bytes, double MinX, double MinY, double MaxX, double MaxY);
void PointsBoundingBox(const TDgnPoint* Points, int n, double& MinX, double& MinY, double& MaxX, double& MaxY);

// The seed design file the program ships as Template.dgn: the header
// elements, a colour table and the seven prototypes. WithFilledEllipse
// false leaves the filled ellipse out (a seed the export must refuse).
QByteArray MakeSeedDgn(bool WithFilledEllipse = true);
