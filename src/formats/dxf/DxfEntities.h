#pragma once
// The entities of a DXF drawing as the import holds them between reading
// and conversion: one small class per entity kind, each converting itself
// into map objects (ToTervanda, DxfConvert.cpp). Coordinates are DXF
// coordinates (x east, y north); each entity keeps the transform from its
// object coordinate system to world coordinates.
#include "formats/dxf/DxfGeometry.h"
#include "platform/Color.h"

#include <QString>
#include <memory>
#include <vector>

class T_Node;

// Where converted map objects go: the open map (recorded for undo), or,
// while a block definition is converted, the block's own list.
class TDxfTarget {
public:
    // Objects go here instead of MapObjects when set; the caller owns them.
    std::vector<T_Node*>* Block = nullptr;
    void Add(T_Node* Node);
};

class DXF_Entity {
public:
    DXF_Entity() = default;
    virtual ~DXF_Entity() = default;
    DXF_Entity(const DXF_Entity&) = delete;
    DXF_Entity& operator=(const DXF_Entity&) = delete;

    TColor colour = 0;
    int colinx = 256; // the colour index as read; negative: a true colour
    OptMatrix OCS_WCS;
    Point3D OCS_axis{0, 0, 1};

    // The map object made (the last one when several), nullptr for none.
    virtual T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation);
    virtual void init_OCS_WCS_matrix(const Point3D& OCSaxis);
    // The line weight a layer's weight replaces when it is 0 or negative;
    // nullptr for entities that have none.
    virtual int* lineweight_field() { return nullptr; }
    virtual bool is_block() const { return false; }
    virtual bool is_attdef() const { return false; }

    // Index 1..255 a palette colour (above 255 black); 0 or negative an
    // RGB value 0xRRGGBB; white becomes black.
    void setcolour_index(int col);
};

class Point_ : public DXF_Entity {
public:
    Point_(const Point3D& OCSaxis, const Point3D& p, int col);
    Point3D p1;
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Text_ : public Point_ {
public:
    Text_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, double height,
          double angle0, int col, int ha, int va);
    double h;
    double angle; // degrees
    QString textstr;
    Point3D align_pt;
    int hor_align;
    int vert_align;
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class MText_ : public Text_ {
public:
    MText_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, double height,
           double angle0, int col, int alignment, int drawdirection);
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Attrib_ : public Text_ {
public:
    Attrib_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, const QString& tag,
            int flag70, int flag72, double height, double angle0, int col);
    QString tagstr;  // the value
    QString namestr; // the tag
    bool visible;
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Attdef_ : public Attrib_ {
public:
    Attdef_(const Point3D& OCSaxis, const Point3D& p, const Point3D& ap, const QString& ss, const QString& tag,
            const QString& prompt, int flag70, int flag72, double height, int col);
    QString promptstr;
    bool is_attdef() const override { return true; }
};

class Insert_ : public Point_ {
public:
    // Attributes kept; further ones are dropped.
    static constexpr int MaxAttribs = 36;
    Insert_(const Point3D& OCSaxis, const Point3D& p, const Point3D& s_f, double rot, int col, bool visible0,
            std::vector<std::unique_ptr<Attrib_>> atts, const QString& block);
    bool visible;
    std::vector<std::unique_ptr<Attrib_>> attribs;
    QString blockname;
    Point3D scale;
    double insert_rotation; // radians
    // A grid of copies (groups 70, 71, 44, 45): counts of at least 1, the
    // spacings in the insert's plane, turned with it but not scaled.
    int columns = 1, rows = 1;
    double column_spacing = 0, row_spacing = 0;
    // The copies one INSERT places at most; the rest are left out, said.
    static constexpr long long MaxCopies = 10000;
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Line_ : public Point_ {
public:
    Line_(const Point3D& p_1, const Point3D& p_2, int col, const QString& ltype, int lineweight0);
    Point3D p2;
    int lineweight; // 1/100 mm
    QString linetype;
    int* lineweight_field() override { return &lineweight; }
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Dim_ : public Line_ {
public:
    Dim_(const Point3D (&p)[7], const QString& text, double angle0, int dimflags0, int col);
    Point3D p3, p4, p5, p6, p7;
    QString dimtext;
    int dimflags;
    double angle; // degrees
    int* lineweight_field() override { return nullptr; }
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Circle_ : public Point_ {
public:
    Circle_(const Point3D& OCSaxis, const Point3D& p_1, double radius_, int col, int lineweight0);
    double radius;
    int lineweight;
    int* lineweight_field() override { return &lineweight; }
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Arc_ : public Circle_ {
public:
    // Angles in degrees.
    Arc_(const Point3D& OCSaxis, const Point3D& p_1, double radius_, double sa, double ea, int col,
         int lineweight0);
    double angle1, angle2; // radians
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Ellipse_ : public Arc_ {
public:
    Ellipse_(const Point3D& OCSaxis, const Point3D& p_1, const Point3D& p_2, double ratio_, double sa, double ea,
             int col, int lineweight0);
    double ratio;
    Point3D endpoint; // the major-axis vector, in world coordinates
    // The start and end parameters (radians), running counter-clockwise
    // seen from the extrusion direction.
    double param1, param2;
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Polyline_ : public DXF_Entity {
public:
    // bulges empty: no bulges. A polyline whose last point equals its
    // first exactly is closed and loses the repeated point.
    Polyline_(const Point3D& OCSaxis, std::vector<Point3D> points, std::vector<double> bulges, int col,
              bool closed_, int lineweight0, double elev);
    bool closed;
    std::vector<Point3D> polypoints;
    std::vector<double> bulgetab;
    double elevation;
    int lineweight;
    bool filled = false;
    QString mlinetype;
    QString linetype;
    int* lineweight_field() override { return &lineweight; }
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Face3D_ : public Polyline_ {
public:
    Face3D_(std::vector<Point3D> points, int col, bool closed_);
};

class Solid_ : public Face3D_ {
public:
    // Four corners come in the order 1, 2, 4, 3.
    Solid_(const Point3D& OCSaxis, std::vector<Point3D> points, int col, double t);
    double thickness;
};

class Polygon_mesh_ : public Polyline_ {
public:
    Polygon_mesh_(std::vector<Point3D> points, int Mc, int Nc, int closebits, int col);
    int M, N;
    bool closeM, closeN;
};

struct polyface {
    int nf[4];
};

class Polyface_mesh_ : public Polyline_ {
public:
    Polyface_mesh_(std::vector<Point3D> points, std::vector<polyface> faces, int col);
    std::vector<polyface> facelist;
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
};

class Block_ : public DXF_Entity {
public:
    Block_(const QString& bname, const Point3D& refpoint);
    QString name; // upper case
    Point3D basepoint;
    std::vector<std::unique_ptr<DXF_Entity>> entities;
    bool is_block() const override { return true; }
    // The block's entities as map objects of the open map.
    T_Node* ToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation) override;
    // The block as a map block (not added when the map has one of that
    // name). Its objects never pass through the open map, so they leave no
    // undo record behind.
    void DefineTervanda(const OptMatrix& OCS);
    T_Node* ExplodeToTervanda(TDxfTarget& Target, const OptMatrix& OCS, double ReScale, double Rotation);
};

// A layer of the DXF layer table, or one named by an entity only.
class DXF_Layer {
public:
    explicit DXF_Layer(const QString& l_name) : layer_name(l_name) {}
    QString layer_name;
    int layer_colinx = 0;
    int Lineweight = 0; // 1/100 mm
    QString Linetype;
    bool InTable = false;
    // The map layer of this layer, made when missing.
    bool ToTervanda();
    // Converts the entity into map objects on this layer's map layer and
    // frees it; a conversion error asks whether to go on.
    bool add_entity_to_layer(std::unique_ptr<DXF_Entity> entity);

private:
    int mapLayer_ = -1;
    unsigned resolveMapLayer(bool fromTable);
};
