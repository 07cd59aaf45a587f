#pragma once
// The standard line width nearest above a width: the line-width boxes and
// the exchange imports snap widths to the entries of LineWidths.

// The index in LineWidths of the first entry within 0.01 of Width, else of
// the first interval (LineWidths[i-1], LineWidths[i]] holding it, else 0.
int LineWidthIndex(double Width);
