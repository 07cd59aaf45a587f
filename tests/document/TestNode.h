/*
 * Lets tests follow what the document code does to its objects, with behaviour set through public
 * fields. Draw and DrawNodes append to one list shared by all nodes, so the order of calls across
 * objects can be read back. Draw also keeps the colours it met, even without a canvas. Duplicate,
 * Equals and Serialize each carry a different part of the state.
 */
#pragma once
// A concrete map object for the document tests: a point with a value, a
// name and switches to make its drawing or duplication fail. Every draw is
// logged.
#include "document/io/TextFile.h"
#include "document/objects/Tnode.h"
#include "document/render/View.h"

#include <QString>
#include <QStringList>
#include <new>
#include <stdexcept>

class T_Test_Node : public T_Node {
public:
    T_Test_Node(const QString& name, double x = 0, double y = 0, unsigned layer = 0, TColor color = clBlack,
                int tag = otFreePoint)
        : T_Node(x, y, layer, color)
        , Name(name)
        , Tag(tag)
    {
    }

    QString Name;
    int Tag;
    int Value = 0;
    bool FailDraw = false;
    bool FailDuplicate = false;
    bool Filled = false;
    TColor Brush = clWhite;
    // Colours seen while drawing, for the monochrome checks.
    TColor DrawnColor = 0;
    TColor DrawnBrush = 0;

    // "name" for a draw, "name-" for an erase, "name#" for the node marker.
    static QStringList& Log()
    {
        // Lives as long as the process, so entries from earlier draws remain until someone clears
        // the list.
        static QStringList log;
        return log;
    }

    int TypeTag() const override { return Tag; }

    void Draw(T_Viewport& v, bool erase) override
    {
        // Logged before the throw, so a failed draw still shows up, while DrawnColor and
        // DrawnBrush keep their former values.
        Log().append(erase ? Name + QLatin1Char('-') : Name);
        if (FailDraw)
            throw std::runtime_error("draw failed");
        DrawnColor = PColor;
        DrawnBrush = Brush;
        if (v.Canvas) {
            TCanvas& c = *v.Canvas;
            c.Pen.Color = erase ? v.BackgroundColor : PColor;
            c.Pen.Mode = pmCopy;
            c.Brush.Color = c.Pen.Color;
            c.Brush.Style = bsSolid;
            // Terrain Y gives the column and X the row. Column 10, row 20 gives Rectangle(9, 19,
            // 12, 22).
            const int col = v.t2vy(Y), row = v.t2vx(X);
            c.Rectangle(col - 1, row - 1, col + 2, row + 2);
        }
    }
    void DrawNodes(T_Viewport& v) override
    {
        Log().append(Name + QLatin1Char('#'));
        T_Node::DrawNodes(v);
    }
    void DrawShape(T_Viewport&) override {}
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override
    {
        return X >= minxc && X <= maxxc && Y >= minyc && Y <= maxyc;
    }
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override
    {
        // Only widens the box, so the caller starts from inverted limits such as 1e37 and -1e37.
        minx = std::min(minx, X);
        miny = std::min(miny, Y);
        maxx = std::max(maxx, X);
        maxy = std::max(maxy, Y);
    }
    T_Node* Duplicate() override
    {
        if (FailDuplicate)
            throw std::bad_alloc();
        // The failure switches and MasterID are not copied: the duplicate of a node with FailDraw
        // set draws normally.
        auto* d = new T_Test_Node(Name, X, Y, LayerNumber, PColor, Tag);
        d->Value = Value;
        d->Filled = Filled;
        d->Brush = Brush;
        return d;
    }
    bool Equals(T_Node* other) override
    {
        auto* o = dynamic_cast<T_Test_Node*>(other);
        // Name, Tag and the fill are not compared.
        return o && T_Node::Equals(other) && o->Value == Value;
    }
    void AttachTo(T_Node& master) override { MasterID = master.NodeID; }
    int MasterID = -1;
    TColor* FilledBrushColor() override { return Filled ? &Brush : nullptr; }
    bool Serialize(TTextFile& F, bool Write) override
    {
        if (Write) {
            F.WriteInt(Tag);
            F.WriteInt(Value);
        } else {
            // Reads one line, the value; the tag written above must already be consumed.
            QString line;
            long long v = 0;
            if (!F.ReadLine(line) || !TTextFile::ToInt(line, v))
                return false;
            Value = int(v);
        }
        return T_Node::Serialize(F, Write);
    }
};
