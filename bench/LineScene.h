#pragma once
// A map of random-walk lines drawn on a 1920 x 1080 canvas: segments of 8
// to 22 m, turning by up to 1.2 rad at each vertex (like building and
// parcel outlines), spread over 4 km x 2.25 km. One full draw is clearing
// the canvas and drawing the object list.
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/objects/Tline.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

class TLineScene {
public:
    // Lines lines of Vertices vertices, drawn from Seed; Style(i, code,
    // width) gives the i-th line's code and width. Prepare runs on the fresh
    // map state before the lines are made (a scale, a catalogue).
    template <class Prepare, class Style>
    TLineScene(int Lines, int Vertices, unsigned Seed, Prepare&& prepare, Style&& style)
    {
        InitGlobalState();
        canvas_ = std::make_unique<TCanvas>(&image_);
        MapViewport->Canvas = canvas_.get();
        prepare();
        MapViewport->Resize();
        std::mt19937 gen(Seed);
        std::uniform_real_distribution<double> north(0, 2250), east(0, 4000), turn(-1.2, 1.2), length(8, 22);
        std::uniform_real_distribution<double> heading(0, 6.283185307179586);
        UndoList->UndoOff();
        for (int i = 0; i < Lines; ++i) {
            double x = north(gen), y = east(gen), a = heading(gen);
            int code = 0;
            double width = 0;
            style(i, code, width);
            auto* line = new T_Line(x, y, 0, clBlack, code, width);
            for (int k = 0; k < Vertices; ++k) {
                line->AddPoint(x, y);
                const double l = length(gen);
                x += l * std::cos(a);
                y += l * std::sin(a);
                a += turn(gen);
            }
            MapObjects->Add(line);
        }
        UndoList->UndoOn();
    }
    ~TLineScene()
    {
        MapViewport->Canvas = nullptr;
        canvas_.reset();
        FreeGlobalObjects();
    }
    TLineScene(const TLineScene&) = delete;
    TLineScene& operator=(const TLineScene&) = delete;

    void Draw()
    {
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
    }

    // The whole map at Scale, zoomed in Zoom times at the centre, drawn
    // at every iteration.
    void DrawRepeatedly(benchmark::State& state, int Scale, double Zoom = 1)
    {
        MapViewport->Scale = Scale;
        MapViewport->SetAllObjects(false);
        if (Zoom != 1)
            MapViewport->Zoom(1.0 / Zoom);
        for (auto _ : state)
            Draw();
        state.counters["zoom"] = MapViewport->EnlargeFactor;
    }

private:
    QImage image_{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas_;
};
