#pragma once
// What the conversion of DXF entities into map objects shares with the
// reader and the tests: line types, widths, text formatting codes, bulge
// arcs and the question asked when a converted entity fails.
#include "formats/dxf/DxfGeometry.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

struct T_Real_Point;

// The user chose Abort after a conversion failed: the import stops there.
struct TDxfAbort {};

// The line code of a DXF line-type name (through the line-code recode
// table). Names it cannot resolve join the unrecognised line types and give
// 0.
int linetype_to_code(const QString& Name);
// A DXF width in drawing units as a line weight in 1/100 mm on paper at the
// map scale; 0 when it does not convert.
int width_to_lineweight(double W);
// The text without DXF formatting codes; paragraph breaks become CR.
QString strip_text_codes(const QString& Text);
// The points of the arc from P1 to P2 (DXF x, y) with the bulge b, in map
// coordinates (X = y, Y = x), from P1 to P2 with both ends exact; nothing
// for a bulge of 0 or equal ends.
std::vector<T_Real_Point> bulge_arc_to_line(const Point3D& P1, const Point3D& P2, double Bulge);
// The warning after a failed conversion: OK skips the entity, Abort throws
// TDxfAbort.
void report_skipped_entity();

// The entities of a drawing that the import leaves out, kind by kind in
// the order first met, for the import to say after it has read the file.
// One tally counts at a time: the innermost one alive.
class TDxfLeftOut {
public:
    TDxfLeftOut();
    ~TDxfLeftOut();
    TDxfLeftOut(const TDxfLeftOut&) = delete;
    TDxfLeftOut& operator=(const TDxfLeftOut&) = delete;
    void Add(const QString& Kind, long long Count);
    bool Empty() const { return kinds_.isEmpty(); }
    // "1 TRACE, 1 HELIX, 2 HATCH"; beyond 20 kinds the rest as "inne: N".
    QString List() const;
    // What the import says of FileName: the list after "pominięto: ".
    QString Text(const QString& FileName) const;

private:
    QStringList kinds_;
    QHash<QString, qsizetype> index_; // of kinds_
    std::vector<long long> counts_;
    TDxfLeftOut* outer_;
};
// Counts Count entities of Kind (a DXF entity name, or such a name with a
// word on what of it) left out, in the tally alive; none alive: not
// counted.
void DxfLeaveOut(const QString& Kind, long long Count = 1);

// The line-type names of the last import that gave no line code, sorted,
// each once regardless of letter case.
QStringList& DxfUnrecognisedLineTypes();
void AddUnrecognisedLineType(const QString& Name);

// The font size of a text of height h (drawing units) at the map scale:
// four times the height in millimetres on paper, at least 1.
int DxfFontSize(double h, double ReScale);
