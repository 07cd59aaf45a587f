#pragma once
// The print preview: the map at the print scale on a picture of its own,
// with the page frame (one-page mode) or the grid of page-sized cells and
// the chosen cells (page-grid mode); its pan, zoom and mouse work. The
// print dialog shows the picture and passes the mouse here.
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "print/PrintPage.h"

#include <QImage>
#include <QPolygon>
#include <QStringList>
#include <functional>
#include <memory>

class T_Line;

class TPrintPreview {
public:
    // Options: the dialog's state, read at every step (XText and YText are
    // written back when the frame moves or "Pokaż wszystko" centres it).
    explicit TPrintPreview(TPrintOptions& Options);
    ~TPrintPreview();
    TPrintPreview(const TPrintPreview&) = delete;
    TPrintPreview& operator=(const TPrintPreview&) = delete;

    // The main window's map border, drawn on the preview after the map.
    std::function<void(T_Viewport&)> DrawBorder;

    const QImage& Image() const { return image_; }
    T_Viewport& PreviewViewport() { return *viewport_; }
    const TPageGrid& Grid() const { return grid_; }
    // Cell numbers as text, sorted as text ("10" before "2").
    const QStringList& SelectedPages() const { return selected_; }
    int SelectStartCol = 0, SelectStartRow = 0;
    bool DraggingFrame = false;
    int DragOffsetX = 0, DragOffsetY = 0;

    // The picture takes the size (FormResize; no redraw).
    void SetSize(int Width, int Height);
    // Shows what the screen's map window shows (FormShow).
    void TakeMapWindow();

    // False when the scale is refused (its message shown): the caller
    // focuses the scale edit.
    bool RedrawPreview();
    void ComputePageGrid();
    // False when the rotation is no number (message shown, nothing drawn).
    bool DrawPageFrame();
    void DrawPageGrid();
    void DrawPageNumbers();
    void DrawSelected(int Col, int Row);
    // The page frame's corners in preview pixels (lower-left first), as
    // the page lies on the map when printed at the rotation; false for a
    // rotation that is no number.
    bool FramePolygon(QPolygon& Polygon) const;

    // Left button (Shift adds cells in page-grid mode); X column, Y row.
    void LeftDown(int X, int Y, bool Shift);
    // True when the print origin moved (XText and YText changed).
    bool MouseMove(int X, int Y, bool LeftHeld, bool Shift);
    void ButtonUp() { DraggingFrame = false; }
    void ClearSelection();

    // The image moved by (DX, DY) pixels during a pan: the window follows.
    void PanBy(int DX, int DY);
    void ZoomIn();
    void ZoomOut();
    void ZoomAll();
    void Zoom111();
    // The wheel about the pixel (X, Y).
    void Wheel(int WheelDelta, int X, int Y);
    // The pan button's click with its tag (1 top, 2 right, 3 bottom, 4 left).
    void Pan(int Tag);

    // Page size in terrain metres: v along X (height), u along Y (width).
    double PageTerrainHeight() const;
    double PageTerrainWidth() const;
    // "Pokaż zasięg XY wydruku".
    QString ExtentText() const;
    // "Wstaw ramkę zasięgu na mapę": the frame line (not yet on the map);
    // nullptr for a rotation that is no number.
    std::unique_ptr<T_Line> RangeFrame() const;

private:
    bool ReadOrigin();
    TPrintOptions& opt_;
    QImage image_;
    TCanvas canvas_;
    std::unique_ptr<T_Viewport> viewport_;
    TPageGrid grid_;
    QStringList selected_;
};
