#pragma once
// The window that shows a canvas's picture learns here that something was
// drawn on it, once until it has shown the picture again. Whatever draws on
// the screen's picture (the map, a command's new objects, a tool's rubber
// shapes) thereby reaches the screen without each of them asking for a
// repaint, and a burst of drawing costs one repaint.
#include <functional>

class TCanvas;

// Drawn runs at the first drawing on the canvas after the watch starts or
// after CanvasShown. One canvas is watched at a time (the main window's);
// a new watch replaces the old one.
void WatchCanvas(const TCanvas& Canvas, std::function<void()> Drawn);
void UnwatchCanvas(const TCanvas& Canvas);
// The picture is on the screen: the next drawing tells the window again.
void CanvasShown(const TCanvas& Canvas);

// While one is held, drawing does not tell the window; when the last ends,
// the window learns of what was drawn meanwhile. A picture drawn whole before
// it is shown (the map's redraw) holds one: a repaint asked for mid-way,
// which anything that paints the window at once (a progress bar) carries
// out, would show it half drawn and copy the whole picture for nothing.
class TCanvasWatchHold {
public:
    TCanvasWatchHold();
    ~TCanvasWatchHold();
    TCanvasWatchHold(const TCanvasWatchHold&) = delete;
    TCanvasWatchHold& operator=(const TCanvasWatchHold&) = delete;
};
