/*
 * Keeps an embedded document on the map as a rectangle with shared bytes: it is drawn as a
 * placeholder, hit-tested, scaled, copied, and written to and read from the map file. The geometry
 * sits in T_Document_Rect, a short-lived value that the object's methods build from X, Y, Wys and
 * Szer for each call, so nothing is cached when those change. The bytes sit in a TOleContainer
 * that several objects may point to, with a table of user counts deciding when it is freed. Each
 * pointer an object holds must therefore come from AcquireOleContainer and go back once through
 * ReleaseOleContainer. Editing and inserting only show a message.
 */
#include "document/objects/Tole.h"

#include "document/io/EmbeddedData.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Transform.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <unordered_map>

const char* const OleNotAvailableText = "Wstawianie dokumentów OLE nie jest dostępne w tej wersji programu.";

namespace {

// Users of every shared container. It has no fixed size: a container left
// out of the count would go with its first user while its copies still
// paint it.
std::unordered_map<const TOleContainer*, int>& OleContainerTable()
{
    static std::unordered_map<const TOleContainer*, int> table;
    return table;
}

// All four edges count as inside, so touching corners are enough for Visible.
bool InRect(double x, double y, double minx, double miny, double maxx, double maxy)
{
    return x >= minx && x <= maxx && y >= miny && y <= maxy;
}

} // namespace

TOleContainer* AcquireOleContainer(TOleContainer* C)
{
    // A new key starts at 0, so the first user brings the count to 1. Null is passed through
    // uncounted.
    if (C)
        ++OleContainerTable()[C];
    return C;
}

void ReleaseOleContainer(TOleContainer* C)
{
    if (!C)
        return;
    auto& table = OleContainerTable();
    const auto it = table.find(C);
    // With two users the first release leaves 1 and returns; the second reaches 0, drops the entry
    // and deletes. A container that was never acquired has no entry and is deleted at once.
    if (it != table.end()) {
        if (--it->second > 0)
            return;
        // The entry must go with the container: a later one allocated at the same address would
        // otherwise inherit its count.
        table.erase(it);
    }
    delete C;
}

int OleContainerUsers(const TOleContainer* C)
{
    const auto& table = OleContainerTable();
    const auto it = table.find(C);
    return it == table.end() ? 0 : it->second;
}

// ------------------------------------------------------- shared geometry

void T_Document_Rect::Extent(double& minx, double& miny, double& maxx, double& maxy) const
{
    // Wys runs along X and Szer along Y, and the two direction flags choose the side of the
    // origin. With X = 100 and Wys = 20 the range is 100..120 when DirectionX is set and 80..100
    // when it is not. Sizes are taken as non-negative, otherwise min and max change places.
    if (Cfg.DirectionX) {
        minx = X;
        maxx = X + Wys;
    } else {
        minx = X - Wys;
        maxx = X;
    }
    if (Cfg.DirectionY) {
        miny = Y - Szer;
        maxy = Y;
    } else {
        miny = Y;
        maxy = Y + Szer;
    }
}

// Terrain Y gives the pixel column and terrain X the row, so Szer is the width on screen and Wys
// the height. The sums are made in long long so that a far origin plus a large size cannot
// overflow int before ClampPixel limits it.
QRect T_Document_Rect::Pixels(const T_Viewport& Viewport) const
{
    const int left = Viewport.t2vy(Y);
    const int top = Viewport.t2vx(X);
    const int right = ViewportPixels::ClampPixel((long long)left + Viewport.t2v(Szer));
    const int bottom = ViewportPixels::ClampPixel((long long)top + Viewport.t2v(Wys));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool T_Document_Rect::Selection(const T_Viewport& Viewport, int X0, int Y0) const
{
    const QRect r = Pixels(Viewport);
    return r.top() <= Y0 && Y0 <= r.bottom() && r.left() <= X0 && X0 <= r.right();
}

// The comparisons are strict and both corners must pass, so a rectangle that crosses or just
// touches the cut's border is left out.
bool T_Document_Rect::InsideCut(double minxc, double minyc, double maxxc, double maxyc) const
{
    double x1, y1, x2, y2;
    Extent(x1, y1, x2, y2);
    return minxc < x1 && x1 < maxxc && minxc < x2 && x2 < maxxc && minyc < y1 && y1 < maxyc && minyc < y2
        && y2 < maxyc;
}

// Only widens the range passed in, so the caller has to give it starting values first.
void T_Document_Rect::WidenMax(double& minx, double& miny, double& maxx, double& maxy) const
{
    double x1, y1, x2, y2;
    Extent(x1, y1, x2, y2);
    minx = std::min(minx, x1);
    miny = std::min(miny, y1);
    maxx = std::max(maxx, x2);
    maxy = std::max(maxy, y2);
}

void T_Document_Rect::DrawShape(T_Viewport& Viewport) const
{
    if (!Viewport.Canvas)
        return;
    TCanvas& canvas = *Viewport.Canvas;
    const QRect r = Pixels(Viewport);
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen | TViewportStateGuard::Brush);
    canvas.Pen.Color = clBlack;
    // Black in this mode inverts the pixels beneath, so drawing the same shape a second time
    // restores them.
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(r.left(), r.top(), r.right(), r.bottom());
}

void T_Document_Rect::Erase(T_Viewport& Viewport) const
{
    if (!Viewport.Canvas)
        return;
    const QRect r = Pixels(Viewport);
    // QRect's right and bottom are the last pixels inside, so 1 is added for the exclusive edges:
    // columns 10..19 are passed as 10 and 20.
    Viewport.Canvas->FillRect(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

// ------------------------------------------------------------ OLE object

T_Ole::T_Ole(double x0, double y0, double Wys0, double Szer0, TOleContainer* ole0, unsigned LayerNumber)
    : T_Node(x0, y0, LayerNumber, 0)
    , Wys(Wys0)
    , Szer(Szer0)
    , Iole(AcquireOleContainer(ole0 ? ole0 : new TOleContainer))
{
}

T_Ole::~T_Ole()
{
    ReleaseOleContainer(Iole);
}

bool T_Ole::Visible(const T_Viewport& Viewport) const
{
    double x1, y1, x2, y2;
    T_Document_Rect{X, Y, Wys, Szer}.Extent(x1, y1, x2, y2);
    const double wx1 = Viewport.minxw(), wy1 = Viewport.minyw(), wx2 = Viewport.maxxw(), wy2 = Viewport.maxyw();
    return InRect(x1, y1, wx1, wy1, wx2, wy2) || InRect(x1, y2, wx1, wy1, wx2, wy2)
        || InRect(x2, y1, wx1, wy1, wx2, wy2) || InRect(x2, y2, wx1, wy1, wx2, wy2)
        || InRect(wx1, wy1, x1, y1, x2, y2) || InRect(wx2, wy2, x1, y1, x2, y2);
}

void T_Ole::Draw(T_Viewport& Viewport, bool Erase)
{
    if (!Showed() || !Visible(Viewport) || !Viewport.Canvas)
        return;
    const T_Document_Rect rect{X, Y, Wys, Szer};
    const QRect r = rect.Pixels(Viewport);
    if (Erase) {
        rect.Erase(Viewport);
    } else if (Iole) {
        // The placeholder of the document: white paper, a grey outline
        // with its diagonals and a caption, inside the white frame every
        // document gets.
        TCanvas& canvas = *Viewport.Canvas;
        TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen | TViewportStateGuard::Brush | TViewportStateGuard::Font);
        // The fill, outline and caption need left <= right and top <= bottom; the white frame
        // below goes by the corners as they came.
        const QRect n = r.normalized();
        canvas.FillSolid(TRect{n.left(), n.top(), n.right() + 1, n.bottom() + 1}, clWhite);
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        canvas.Pen.Color = RGBColor(128, 128, 128);
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(n.left() + 2, n.top() + 2, n.right() - 1, n.bottom() - 1);
        canvas.MoveTo(n.left() + 2, n.top() + 2);
        canvas.LineTo(n.right() - 2, n.bottom() - 2);
        canvas.MoveTo(n.left() + 2, n.bottom() - 2);
        canvas.LineTo(n.right() - 2, n.top() + 2);
        // The caption needs room: a width of 61 pixels passes, 60 does not.
        if (QPainter* p = canvas.Painter(); p && n.width() > 60 && n.height() > 20) {
            p->setPen(Qt::black);
            p->drawText(n, Qt::AlignCenter, QStringLiteral("Dokument OLE"));
        }
        canvas.Pen.Color = clWhite;
        // Each LineTo goes on from the last point, so the order matters: left side 1 pixel wide,
        // bottom and right 2, then the top 1 again.
        canvas.MoveTo(r.left(), r.top());
        canvas.LineTo(r.left(), r.bottom());
        canvas.Pen.Width = 2;
        canvas.LineTo(r.right(), r.bottom());
        canvas.LineTo(r.right(), r.top());
        canvas.Pen.Width = 1;
        canvas.LineTo(r.left(), r.top());
    } else {
        // A lost document is not drawn.
        return;
    }
    // DrawSelection paints the handles and then calls Draw again. Its own guard makes the nested
    // call return at once, which ends the recursion.
    if (Selected)
        DrawSelection(Viewport, r.topLeft(), r.bottomRight(), Erase);
}

void T_Ole::DrawShape(T_Viewport& Viewport)
{
    T_Document_Rect{X, Y, Wys, Szer}.DrawShape(Viewport);
}

bool T_Ole::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    return T_Document_Rect{X, Y, Wys, Szer}.InsideCut(minxc, minyc, maxxc, maxyc);
}

bool T_Ole::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    return T_Document_Rect{X, Y, Wys, Szer}.Selection(Viewport, X0, Y0);
}

bool T_Ole::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        // Both refusals come before the type code is written, so a refused document leaves no
        // partial record in the file.
        if (!Iole)
            return false;
        if (!EmbeddedDataReadsBack(Iole->Bytes))
            return RefuseEmbeddedData(QStringLiteral("dokument OLE"));
        F.WriteInt(otOle);
        F.WriteRealLine(Wys);
        F.WriteRealLine(Szer);
        // The length is that of the unescaped bytes, and reading passes it to ReadEscaped.
        F.WriteInt(Iole->Bytes.size());
        // The trailer's first line follows on the data's line.
        F.WriteEscaped(Iole->Bytes);
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    double wys = 0, szer = 0;
    long long size = 0;
    // Reading starts after the type code, which has already been used to choose the class. Values
    // go into locals, so a failure up to the data leaves the object as it was.
    if (!F.ReadRealLine(wys) || !F.ReadRealLine(szer) || !F.ReadIntLine(size) || size < 0)
        return false;
    QByteArray bytes;
    if (!F.ReadEscaped(size, bytes))
        return false;
    Wys = wys;
    Szer = szer;
    // The object gives up its share and takes a new container with a count of 1; other objects
    // using the old one keep it.
    ReleaseOleContainer(Iole);
    Iole = AcquireOleContainer(new TOleContainer(std::move(bytes)));
    return T_Node::Serialize(F, false);
}

void T_Ole::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    T_Document_Rect{X, Y, Wys, Szer}.WidenMax(minx, miny, maxx, maxy);
}

// The copy points to the same container and raises its count, so the bytes are not duplicated. Its
// identity and time stamp are new, from the T_Node constructor.
T_Node* T_Ole::Duplicate()
{
    // A copy made with no document gets an empty one of its own.
    auto* o = new T_Ole(X, Y, Wys, Szer, Iole, LayerNumber);
    o->GroupIndex = CopiedGroupIndex();
    return o;
}

const char* const OleEditNotAvailableText = "Edycja dokumentów OLE nie jest dostępna w tej wersji programu.";

void T_Ole::Edit()
{
    ShowError(QString::fromUtf8(OleEditNotAvailableText));
    if (MapViewport && MapViewport->Canvas)
        Draw(*MapViewport, false);
}

void InsertOleFromFile()
{
    ShowError(QString::fromUtf8(OleNotAvailableText));
}

void PasteOleSpecial()
{
    ShowError(QString::fromUtf8(OleNotAvailableText));
}

void RegisterOleMaker()
{
    // ActiveLayer is read each time an object is made, not at registration. The null document
    // becomes an empty container, which reading a record replaces.
    RegisterNodeMaker(otOle, [] { return new T_Ole(0, 0, 0, 0, nullptr, ActiveLayer); });
    // Only the size follows a scaling; a turn moves the origin alone.
    T_Transform_Ops ops;
    // The factors follow the axes: fx = 2 and fy = 0.5 turn Wys 10, Szer 40 into 20 and 20. The
    // cast relies on the registration under otOle.
    ops.Scale = [](T_Node& Node, double fx, double fy) {
        auto& d = static_cast<T_Ole&>(Node);
        d.Wys *= fx;
        d.Szer *= fy;
    };
    RegisterTransformOps(otOle, std::move(ops));
}
