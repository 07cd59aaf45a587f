#include "router/Router.h"

#include "router/RouterEngine.h"

#include <new>

namespace {

struct RouterState {
    router::Params Params;
    std::vector<router::Polyline> Lines;
    std::size_t Next = 0;
};

RouterState& State()
{
    static RouterState state;
    return state;
}

} // namespace

extern "C" {

void RouterReset(void)
{
    RouterState& s = State();
    s.Params = router::Params{};
    s.Lines.clear();
    s.Lines.shrink_to_fit();
    s.Next = 0;
}

void RouterSetParams(const TRouterParams* Params)
{
    if (Params)
        State().Params = router::FromRecord(*Params);
}

int32_t RouterVectorize(const RouterBitmap* Bitmap)
{
    RouterState& s = State();
    s.Lines.clear();
    s.Next = 0;
    if (!Bitmap)
        return 0;
    try {
        s.Lines = router::Trace(*Bitmap, s.Params);
    } catch (const std::bad_alloc&) {
        // The C caller cannot take an exception: a picture too large for
        // memory traces to nothing.
        s.Lines.clear();
        return 0;
    }
    return int32_t(s.Lines.size());
}

const int32_t* RouterGetPolyline(int32_t* Count)
{
    RouterState& s = State();
    // The points of the polyline handed out before are no longer needed.
    if (s.Next > 0 && s.Next <= s.Lines.size())
        router::Polyline().swap(s.Lines[s.Next - 1]);
    if (s.Next >= s.Lines.size()) {
        if (Count)
            *Count = 0;
        return nullptr;
    }
    const router::Polyline& line = s.Lines[s.Next++];
    if (Count)
        *Count = int32_t(line.size() / 2);
    return line.data();
}

} // extern "C"
