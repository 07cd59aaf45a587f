#pragma once
// Where a DXF TEXT's alignment point stands against a map text's anchor.
// The map's text hangs from its font cell; DXF aligns on the letters
// themselves (top: the cap height, middle: its half, bottom: the descent),
// which lie inside the cell. The export moves the point across the text by
// this amount and the import moves it back, so that what one writes the
// other reads at the same anchor.

// How far the DXF point lies below the anchor (negative: above), for the
// map's vertical justification (0 top, 1 middle, 2 bottom) and the text
// height in terrain metres.
inline double DxfTextAnchorDrop(int VertJust, double Height)
{
    return VertJust == 0 ? Height / 4 : VertJust == 1 ? Height / 12 : -Height / 18;
}
