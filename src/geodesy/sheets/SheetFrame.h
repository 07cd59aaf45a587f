#pragma once
// The base-map sheet frame: a sheet of the open map cut out and placed into
// the frame template "mapa_zas.tvd", whose labels get the sheet's
// designation, corners, neighbours and scale.
#include <QString>
#include <functional>

// The template (read from the program's MAPY folder) and the cut, which is
// written into the writable MAPY folder and left there.
QString SheetFrameTemplatePath();
QString SheetCutPath();

// The whole command after the designation was typed. OpenTemplate replaces
// the open map by the template (as an unnamed new map) and says whether it
// did; it may ask to save a modified map first. False, after telling the
// user, when the designation is not one of the reference system's
// (Cfg.Strefa65), when the cut cannot be written (the open map is then
// untouched) or when the template did not open.
bool InsertSheetFrame(const QString& Name, const std::function<bool(const QString& Template)>& OpenTemplate);

// The frame's label values in the order they are set: pairs of attribute
// name and text, for the sheet MinX..MaxY at the map scale.
struct TFrameLabel {
    QString Key;
    QString Value;
};
std::vector<TFrameLabel> SheetFrameLabels(const QString& Name, int System, int Scale, double MinX, double MinY,
                                          double MaxX, double MaxY);
