#pragma once
// A glyph's outline with its curves flattened once, set at any turn as the
// pixels whose centres it covers: what the raster painter fills of an
// outline without smoothing, found without the painter. A map's labels are
// turned every way, and the painter's filling of every new turn of a glyph
// cost more than all the rest of the first drawing of their texts.
#include <QPainterPath>
#include <QTransform>
#include <cstdint>
#include <vector>

class TGlyphOutline {
public:
    // One row of set pixels, [X0, X1) on row Y.
    struct Span {
        int Y;
        int X0;
        int X1;
    };

    TGlyphOutline() = default;
    // The path's curves are flattened to within a twentieth of a pixel of
    // its own units; its fill rule is kept.
    explicit TGlyphOutline(const QPainterPath& Path);

    bool IsEmpty() const { return points_.empty(); }

    // The pixels inside the outline mapped by Map (turned, moved; sheared
    // or scaled too, never a perspective), appended to Out row by row from
    // the top, each row's from the left, touching spans joined. A pixel is
    // inside when its centre is (the left and top edges of the outline
    // count, the right and bottom ones do not). Nothing is set beyond
    // Limit pixels from the origin in any direction (at most 2^24): false
    // then, and Out holds what it held before.
    bool Spans(const QTransform& Map, int Limit, std::vector<Span>& Out) const;

private:
    std::vector<QPointF> points_;
    // Where each closed contour ends in points_ (one past its last point).
    std::vector<std::uint32_t> ends_;
    bool winding_ = false;
};
