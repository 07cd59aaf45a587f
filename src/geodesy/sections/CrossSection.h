#pragma once
// Cross-sections (terrain profiles) drawn into the map as ordinary objects:
// the profile over a datum line at a horizontal and an exaggerated vertical
// scale, and under it a table of description rows. The dialog sets the
// options and the rows; everything here is computing and adding objects.
// X is the northing (up on the map), Y the easting: a section runs along Y,
// its heights go up in X.
#include "platform/Font.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One entry of the section's point table.
struct TSectionPoint {
    QString Number; // at most 20 characters
    QString Code;   // at most 12 characters
    double Distance = 0; // metres along the section from the first point, on the terrain
    double Height = 0;
};

// One description row of "TempPrz.db": gap above and height in millimetres
// of paper, and its kind (one of SectionRowKinds()).
struct TSectionRow {
    int Odstep = 10;
    int Wysokosc = 10;
    QString Rodzaj = QStringLiteral("Pusty");
};

// The row kinds in the order of the grid's pick list.
const QStringList& SectionRowKinds();

// At most this many points make one section; further chosen points are
// not used.
constexpr int MaxSectionPoints = 5000;

class TCrossSection {
public:
    // --- Set by the dialog before a drawing.
    int HorizontalScale = 1000;
    int VerticalScale = 200;
    double DatumLevel = 0;
    QString NrOsi;            // number of the axis point
    bool Rzutowanie = false;  // points projected onto the line first-last
    bool AddNumbers = false;  // point numbers at the profile's vertices
    bool SlantRight = true;   // vertical texts turned for "w prawo"
    TFont przekrojFont;
    double HectometreStart = 0; // chainage of the axis point
    std::vector<TSectionRow> Rows;

    // --- State kept between sections.
    std::vector<TSectionPoint> SectionPoints; // empty: built at the next drawing
    double AxisDistance = 0;
    bool OverlaySection = false;
    double SectionOriginX = 0, SectionOriginY = 0;
    double NextRowsX = 0;
    // Size of the last prepared drawing in terrain metres of the map.
    double DrawHeight = 0, DrawWidth = 0;

    // After drawing, a Yes to "Czy chcesz nałożyć nastepny przekrój?" calls
    // this with the point where the next section's axis goes. Without it
    // the question is not asked.
    std::function<void(double X, double Y)> NextSection;

    TCrossSection();

    // A new section from the chooser's numbers (in their order): the point
    // table is rebuilt at the next drawing; Overlay and (X, Y) say where
    // an overlaid section goes.
    void Start(const QStringList& Numbers, bool Overlay, double X, double Y);
    const QStringList& ChosenNumbers() const { return numbers_; }

    // Everything before the drawing: the scales checked, the point table
    // built when empty, the drawing's size and the axis distance; with
    // Overlay ("Nałóż na poprz.") the earlier section found on the map.
    // False, after telling the user, when nothing is to be drawn.
    bool Prepare(bool Overlay);
    // With OverlaySection the rectangle the section takes: its top, left,
    // bottom and right (bottom at the origin's X, the axis point at its Y).
    void OverlayRect(double& TopX, double& LeftY, double& BottomX, double& RightY) const;

    // Draws the section in one undo step with its datum at BottomX and
    // its origin of distances at LeftY, shows its area in the hint panel
    // and asks about the next one.
    void DrawSection(double TopX, double LeftY, double BottomX, double RightY);
    // The area between the profile and the datum (heights against
    // distances, reduced as a map area), square metres.
    double SectionArea() const;

private:
    bool BuildPoints();
    void DrawDescriptionRow(int Odstep, int Wysokosc, const QString& Kind, double TopX, double LeftY);
    void DrawHectometreMarks(double TopX, double LeftY, double Start, double LastDistance, double RowHeight);
    void AddSectionText(const QString& Text, double X, double Y, double Angle, bool Centred = false);
    void AddSectionLine(const std::vector<std::pair<double, double>>& Vertices, bool Closed = false);
    double PlaneDistance(double D) const;
    double Scale() const;
    double Mm2t(double mm) const;
    double TopX_ = 0, LeftY_ = 0;
    QStringList numbers_;
};

// The section state kept for the run (the dialog's and the command's).
TCrossSection& CrossSection();
// A fresh state (tests; the end of the program).
void ResetCrossSection();
