#pragma once
// The symbol definition language: a symbol type draws itself from a short
// text of ";"-separated commands (lines, elliptic arcs and pies, points and
// polygons) given in tenths of a millimetre on paper around the insertion
// point, a the offset upwards and b the offset to the right:
//
//   linia a,b a,b           a line
//   łuk / luk  P1 P2 P3 P4  an arc of the ellipse boxed by P1-P2, from the
//                           ray through P3 to the ray through P4,
//                           counter-clockwise
//   włuk / wluk ...         the same as a filled pie (the whole ellipse when
//                           P3 equals P4)
//   tłuk / tluk ...         the pie in the background colour
//   punkt a,b               a point
//   poly / wpoly / tpoly n P1 .. Pn
//                           a polygon: outline, filled with the pen colour,
//                           filled with the background colour
//
// Keywords ignore the case of the letters A to Z only (ASCII), so "LINIA"
// is a keyword and "Łuk" is not.
#include "document/render/Canvas.h"
#include "platform/Color.h"

#include <QPoint>
#include <QString>

class T_Viewport;

// The most points one polygon command may hold; a larger count is refused.
constexpr int SymbolPolygonCapacity = 101;

// Text reading, each on a string it shortens.
// Deletes the blanks (spaces only) at the front.
void SkipLeadingBlanks(QString& S);
// With a space in S: Word is the text before the first space, which is cut
// away with that space; true. Otherwise false and nothing changes.
bool CutFirstWord(QString& S, QString& Word);
// Reads a point "a,b" into P (P.y() = a, upwards; P.x() = b, rightwards).
// An empty a-part leaves P.y() as it was; a word before the comma that
// holds a space counts up to the space ("1 5,6" reads 1 and 6).
bool ReadDefPoint(QString& S, QPoint& P);
// Reads a count; the last word of the text (no space after it) leaves N as
// it was and succeeds.
bool ReadDefCount(QString& S, int& N);

// 1 linia, 2 łuk, 3 włuk, 4 tłuk, 5 punkt, 6 poly, 7 wpoly, 8 tpoly; 0 any
// other word.
int SymbolCommandCode(const QString& Keyword);

// The pie of the box (X1, Y1)-(X2, Y2) counter-clockwise from the ray
// through (X3, Y3) to the ray through (X4, Y4), with the canvas pen and
// brush; the whole ellipse when the two ray points are equal.
void PieOrEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

// Draws one command at the pixel position (X, Y), turned by Angle (radians,
// counter-clockwise). Rect (y counting upwards, Top the largest) is widened
// by the turned pixel offsets of "punkt" points. False when the command
// cannot be read: an empty command or an unknown keyword silently, a
// keyword without a space after it with "Nie mogę przeczytać komendy !",
// a bad point or count with "Zły format punktu!".
bool DrawSymbolCommand(TRect& Rect, const QString& Command, int X, int Y, double Angle, double PixelSizeX,
                       double PixelSizeY, double Enlargement, TCanvas& Canvas, TColor BackColor);

// Draws a whole definition; Width (tenths of a millimetre) is the pen
// width. Drawing stops at the first command before a ";" that cannot be
// read, and Rect is then (0, 0, 0, 0). A definition that cannot be read is
// reported once, not at every redraw (ForgetReportedSymbolDefs starts
// over, as a reloaded catalogue does).
void DrawSymbolDef(int X, int Y, const QString& Desc, double Angle, double PixelSizeX, double PixelSizeY,
                   double Enlargement, double Width, TCanvas& Canvas, TColor BackColor, TRect& Rect);
void ForgetReportedSymbolDefs();

// Widens Rect by the raw points of one command (b across, a up, tenths of
// a millimetre, neither scaled nor turned); false, without a message, when
// the command cannot be read.
bool SymbolCommandExtent(TRect& Rect, const QString& Command);
// Of the definition of Code in SymbolTypes: 1 taller than wide, -1
// otherwise (an empty or unknown definition too), 0 when a command before
// the last ";" cannot be read.
int SymbolDefOrientation(const QString& Code);
// The same for a definition text.
int SymbolDescOrientation(const QString& Desc);

// Draws the catalogue symbol of Code (SymbolTypes, letter case ignored) at
// the terrain point (X north, Y east) turned by Angle (radians), in the
// canvas pen colour the caller has set, with the viewport's pixel sizes,
// zoom and background colour. False, drawing nothing, when the catalogue
// lacks the code or the viewport has no canvas. The pen and brush are
// restored afterwards.
bool DrawCatalogueSymbol(T_Viewport& Viewport, const QString& Code, double X, double Y, double Angle);
// The same at the canvas pixel (X, Y) with the given pixel sizes, zoom and
// background colour; the brush is restored, the pen keeps the type's width.
bool DrawCatalogueSymbolAt(TCanvas& Canvas, int X, int Y, const QString& Code, double Angle, double PixelSizeX,
                           double PixelSizeY, double Enlargement, TColor BackColor);
