#pragma once
// What the DXF output of one export carries from object to object: the
// spacing of the three chains that lines draw along their segments (dots,
// ticks, hatch strokes), which continues into a segment that starts exactly
// where the chain's last segment ended, and the look-up of free points by
// position for the heights of line vertices.
//
// The exporter opens a context for the whole file (DxfExportScope); every
// export starts its chains afresh, so the same map gives the same bytes
// each time. An object written with no context open (a single entity) gets
// fresh chains of its own and the plain look-up.
#include <QString>

#include <memory>
#include <string>

class T_Free_Point;

struct DxfChainState {
    double Remainder = 0;
    double EndX = 0;
    double EndY = 0;
};

class DxfExportContext {
public:
    DxfExportContext();
    ~DxfExportContext();
    DxfExportContext(const DxfExportContext&) = delete;
    DxfExportContext& operator=(const DxfExportContext&) = delete;

    DxfChainState Dots;
    DxfChainState Ticks;
    DxfChainState Hatch;

    // FreePointAt of the map as it was when the context opened, answered
    // from an index built on first use instead of a scan per call.
    T_Free_Point* FreePointAt(double X, double Y);
    // The DXF line-type name of a line code, recoded once per export.
    const QString& LineTypeName(int LineCode);
    // An entity's layer name as Windows-1250 bytes, made by Make once per
    // layer number and export.
    const std::string& LayerName(unsigned LayerNumber, QString (*Make)(unsigned));

private:
    struct Index;
    std::unique_ptr<Index> index_;
};

// The context of the export in progress; nullptr when none is.
DxfExportContext* CurrentDxfExport();

// Opens a fresh context for its lifetime (the one it replaces comes back
// after it).
class DxfExportScope {
public:
    DxfExportScope();
    ~DxfExportScope();
    DxfExportScope(const DxfExportScope&) = delete;
    DxfExportScope& operator=(const DxfExportScope&) = delete;
    DxfExportContext& Context() { return context_; }

private:
    DxfExportContext context_;
    DxfExportContext* previous_;
};
