/* A stand-in for the tracing library that returns the polylines a test
 * scripts (RouterScript) and remembers what the program handed it. A count
 * of -1 is answered as a negative count, -2 as a null pointer. */
#include "router/Router.h"

#include <string.h>

/* Fixed room, so that nothing is left on the heap when the library goes. */
enum { MaxLines = 64, MaxPoints = 1024 };
static int32_t scriptN;
static int32_t scriptLines;
static int32_t scriptCounts[MaxLines];
static int32_t scriptPoints[2 * MaxPoints];
static int32_t next;
static int32_t offset;
static TRouterParams lastParams;
static int32_t lastWidth, lastHeight, resets, calls;

ROUTER_API void RouterScript(int32_t n, int32_t lines, const int32_t* counts, const int32_t* points, int32_t npoints)
{
    if (lines > MaxLines)
        lines = MaxLines;
    if (npoints > MaxPoints)
        npoints = MaxPoints;
    scriptN = n;
    scriptLines = lines;
    if (lines > 0)
        memcpy(scriptCounts, counts, sizeof(int32_t) * (size_t)lines);
    if (npoints > 0)
        memcpy(scriptPoints, points, sizeof(int32_t) * 2 * (size_t)npoints);
    resets = calls = 0;
}

ROUTER_API void RouterScriptSeen(TRouterParams* params, int32_t* width, int32_t* height, int32_t* resetCount,
                                 int32_t* polylineCalls)
{
    *params = lastParams;
    *width = lastWidth;
    *height = lastHeight;
    *resetCount = resets;
    *polylineCalls = calls;
}

ROUTER_API void RouterReset(void)
{
    ++resets;
    next = 0;
    offset = 0;
}

ROUTER_API void RouterSetParams(const TRouterParams* params)
{
    if (params)
        lastParams = *params;
}

ROUTER_API int32_t RouterVectorize(const RouterBitmap* bitmap)
{
    lastWidth = bitmap ? bitmap->Width : -1;
    lastHeight = bitmap ? bitmap->Height : -1;
    next = 0;
    offset = 0;
    return scriptN;
}

ROUTER_API const int32_t* RouterGetPolyline(int32_t* count)
{
    ++calls;
    if (next >= scriptLines) {
        *count = 0;
        return NULL;
    }
    const int32_t c = scriptCounts[next++];
    if (c == -1) {
        *count = -1;
        return scriptPoints;
    }
    if (c == -2) {
        *count = 5;
        return NULL;
    }
    const int32_t* p = scriptPoints + 2 * offset;
    offset += c;
    *count = c;
    return p;
}
