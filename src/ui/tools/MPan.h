#pragma once
// Dragging the map with the right mouse button, in every tool mode: the
// surface follows the hand while the button is held, and the window moves
// by the distance dragged when it is released (or the mouse leaves).

class TMapWindow;

// Starts a drag at the Paper pixel (X, Y).
void PanMouseDown(TMapWindow& Form, int X, int Y);
void PanMouseMove(TMapWindow& Form, int X, int Y);
// Ends the drag; true when the map moved (the form's popup menu is then
// taken away, so the release opens none).
bool PanMouseUp(TMapWindow& Form);
void PanMouseLeave(TMapWindow& Form);
bool PanDragging();
// Forgets a drag (a new window, tests).
void ResetPan();
