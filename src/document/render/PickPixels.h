#pragma once
// Pick tolerances are a size on the screen the user sees: so many logical
// pixels. The viewport counts the pixels of its canvas, which on a hi-DPI
// screen are device pixels, so a tolerance is widened by the canvas's
// device pixel ratio before it is turned into metres.
class T_Viewport;

// Logical pixels in the viewport's own pixels (unchanged without a canvas
// or on a canvas of ratio 1, such as a printer's).
int PickPixels(const T_Viewport& Viewport, int Logical);
