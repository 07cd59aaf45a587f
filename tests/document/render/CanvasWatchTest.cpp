// The window learns of drawing on its canvas once until it shows the
// picture again; under a hold (a picture drawn whole before it is shown)
// it learns nothing until the last hold ends, and then once if anything
// was drawn.
#include "document/render/Canvas.h"
#include "document/render/CanvasWatch.h"

#include <QImage>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>

namespace {

TEST(CanvasWatch, HoldsTellTheWindowOnceWhenTheLastEnds)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.SetDevice(&image);
    QImage otherImage(10, 10, QImage::Format_RGB32);
    TCanvas other;
    other.SetDevice(&otherImage);
    int told = 0;
    WatchCanvas(canvas, [&told] { ++told; });
    const auto draw = [](TCanvas& c) { c.FillRect(TRect{1, 1, 5, 5}); };

    // Step by step: what is done, then how often the window was told.
    struct Step {
        const char* what;
        std::function<void()> act;
        int told;
    };
    std::optional<TCanvasWatchHold> outer, inner;
    const Step steps[] = {
        {"drawn", [&] { draw(canvas); }, 1},
        {"drawn again before shown", [&] { draw(canvas); }, 1},
        {"shown", [&] { CanvasShown(canvas); }, 1},
        {"held", [&] { outer.emplace(); }, 1},
        {"drawn under the hold", [&] { draw(canvas); }, 1},
        {"held inside", [&] { inner.emplace(); }, 1},
        {"drawn under both", [&] { draw(canvas); }, 1},
        {"inner hold ends", [&] { inner.reset(); }, 1},
        {"outer hold ends", [&] { outer.reset(); }, 2},
        {"shown again", [&] { CanvasShown(canvas); }, 2},
        {"held, nothing drawn", [&] { outer.emplace(); }, 2},
        {"another canvas drawn under the hold", [&] { draw(other); }, 2},
        {"hold ends", [&] { outer.reset(); }, 2},
        {"drawn without a hold", [&] { draw(canvas); }, 3},
        {"held before shown", [&] { outer.emplace(); }, 3},
        {"drawn, not shown yet", [&] { draw(canvas); }, 3},
        {"hold ends, not shown", [&] { outer.reset(); }, 3},
        {"shown, then drawn", [&] { CanvasShown(canvas); draw(canvas); }, 4},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(told, s.told) << s.what;
    }
    UnwatchCanvas(canvas);
    CanvasShown(canvas);
    draw(canvas);
    EXPECT_EQ(told, 4) << "no longer watched";
}

} // namespace
