#include "document/objects/Trtf.h"

#include "document/io/EmbeddedData.h"
#include "document/Globals.h"
#include "document/io/RtfReader.h"
#include "document/io/TextFile.h"
#include "document/Transform.h"
#include "document/objects/Tole.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

TRichText::TRichText() = default;
TRichText::~TRichText() = default;

void TRichText::LoadFromBytes(const QByteArray& Rtf)
{
    rtf_ = Rtf;
    doc_.reset();
    fitAspect_ = -1;
}

void TRichText::Assign(const TRichText& Other)
{
    LoadFromBytes(Other.rtf_);
}

QTextDocument& TRichText::Document()
{
    if (!doc_) {
        doc_ = std::make_unique<QTextDocument>();
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(12);
        doc_->setDefaultFont(font);
        doc_->setDocumentMargin(0);
        RtfToTextDocument(rtf_, *doc_);
        fitAspect_ = -1;
    }
    return *doc_;
}

double TRichText::PageWidth(double Aspect, double& TextHeight)
{
    QTextDocument& doc = Document();
    const auto heightAt = [&doc](double w) {
        doc.setTextWidth(w);
        return doc.size().height();
    };
    // A page as tall as the text at width w, scaled to the page shape, is
    // limited by its width when the text is shallower than the shape and by
    // its height otherwise; the best width is where both limits meet.
    if (fitAspect_ < 0 || std::abs(Aspect - fitAspect_) > 1e-9 * std::max(1.0, Aspect)) {
        doc.setTextWidth(-1);
        const double natural = std::max(doc.idealWidth(), 1.0);
        double lo = std::min(1.0, natural), hi = natural;
        double best = natural;
        if (heightAt(natural) < natural * Aspect) {
            // Narrower widths make the text taller; find where it reaches the
            // shape.
            for (int i = 0; i < 24 && hi - lo > 0.25; ++i) {
                const double mid = (lo + hi) / 2;
                if (heightAt(mid) > mid * Aspect)
                    lo = mid;
                else
                    hi = mid;
            }
            best = hi;
        }
        fitAspect_ = Aspect;
        fitWidth_ = best;
    }
    TextHeight = heightAt(fitWidth_);
    return fitWidth_;
}

void TRichText::PaintPage(QPainter& Painter, int Left, int Top, int Width, int Height, double Aspect)
{
    if (Width <= 0 || Height <= 0)
        return;
    if (!(Aspect > 0) || !std::isfinite(Aspect))
        Aspect = double(Height) / Width;
    QTextDocument& doc = Document();
    // The page is laid out at the toolkit's resolution, not the canvas's:
    // scaling carries it to any canvas alike.
    if (doc.documentLayout()->paintDevice())
        doc.documentLayout()->setPaintDevice(nullptr);
    double textHeight = 0;
    const double pageWidth = PageWidth(Aspect, textHeight);
    const double pageHeight = std::max(textHeight, pageWidth * Aspect);
    if (!(pageWidth > 0) || !(pageHeight > 0))
        return;
    const double scale = std::min(Width / pageWidth, Height / pageHeight);
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    Painter.save();
    Painter.translate(Left, Top);
    Painter.scale(scale, scale);
    doc.drawContents(&Painter);
    Painter.restore();
}

T_Rtf::T_Rtf(double x0, double y0, double Wys0, double Szer0, TRichText* rtf0, unsigned LayerNumber)
    : T_Node(x0, y0, LayerNumber, 0)
    , Wys(Wys0)
    , Szer(Szer0)
    , IRtf(rtf0 ? rtf0 : new TRichText)
{
}

T_Rtf::~T_Rtf() = default;

void T_Rtf::Draw(T_Viewport& Viewport, bool Erase)
{
    if (!Showed() || !Viewport.Canvas)
        return;
    const T_Document_Rect rect{X, Y, Wys, Szer};
    const QRect r = rect.Pixels(Viewport);
    if (Erase) {
        rect.Erase(Viewport);
    } else {
        // A note that cannot be laid out or painted is skipped.
        try {
            TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
            if (QPainter* p = Viewport.Canvas->Painter()) {
                // Only what can show on the canvas is laid out.
                const TRect clip = Viewport.Canvas->ClipRect();
                // The page's shape comes from the terrain, so rounding to
                // pixels never wraps the text differently at another zoom.
                const double aspect = Szer > 0 ? Wys / Szer : 0;
                if (r.left() < clip.Right && r.top() < clip.Bottom)
                    IRtf->PaintPage(*p, r.left(), r.top(), std::min(r.right() - r.left(), 1 << 16),
                                    std::min(r.bottom() - r.top(), 1 << 16), aspect);
            }
        } catch (...) {
        }
    }
    if (Selected)
        DrawSelection(Viewport, r.topLeft(), r.bottomRight(), Erase);
}

void T_Rtf::DrawShape(T_Viewport& Viewport)
{
    T_Document_Rect{X, Y, Wys, Szer}.DrawShape(Viewport);
}

bool T_Rtf::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    return T_Document_Rect{X, Y, Wys, Szer}.InsideCut(minxc, minyc, maxxc, maxyc);
}

bool T_Rtf::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    return T_Document_Rect{X, Y, Wys, Szer}.Selection(Viewport, X0, Y0);
}

bool T_Rtf::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        const QByteArray& bytes = IRtf->RtfText();
        if (!EmbeddedDataReadsBack(bytes))
            return RefuseEmbeddedData(QStringLiteral("notatka RTF"));
        F.WriteInt(otRtf);
        F.WriteRealLine(Wys);
        F.WriteRealLine(Szer);
        F.WriteInt(typ);
        F.WriteInt(bytes.size());
        // Escaped as every embedded data: the reader unescapes the note, and
        // older files, whose notes were written as they were, read alike
        // (the escape's run of bytes is no RTF text).
        F.WriteEscaped(bytes);
        F.WriteBytesLine("");
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    double wys = 0, szer = 0;
    long long length = 0;
    std::string_view rest;
    if (!F.ReadRealLine(wys) || !F.ReadRealLine(szer) || !F.ReadRawLine(rest) || !F.ReadIntLine(length)
        || length < 0)
        return false;
    QByteArray bytes;
    if (!F.ReadEscaped(length, bytes))
        return false;
    F.ReadRawLine(rest);
    Wys = wys;
    Szer = szer;
    IRtf->LoadFromBytes(bytes);
    return T_Node::Serialize(F, false);
}

void T_Rtf::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    T_Document_Rect{X, Y, Wys, Szer}.WidenMax(minx, miny, maxx, maxy);
}

T_Node* T_Rtf::Duplicate()
{
    auto* copy = new TRichText;
    copy->Assign(*IRtf);
    auto* r = new T_Rtf(X, Y, Wys, Szer, copy, LayerNumber);
    r->GroupIndex = GroupIndex;
    return r;
}

void RegisterRtfMaker()
{
    RegisterNodeMaker(otRtf, [] { return new T_Rtf(0, 0, 0, 0, nullptr, ActiveLayer); });
    // Only the size follows a scaling; a turn moves the origin alone.
    T_Transform_Ops ops;
    ops.Scale = [](T_Node& Node, double fx, double fy) {
        auto& d = static_cast<T_Rtf&>(Node);
        d.Wys *= fx;
        d.Szer *= fy;
    };
    RegisterTransformOps(otRtf, std::move(ops));
}

void T_Rtf::Edit()
{
    if (MapViewport && MapViewport->Canvas)
        Draw(*MapViewport, false);
}
