#include "document/Progress.h"

#include "document/DocumentHooks.h"

#include <algorithm>
#include <cmath>

namespace {

// The range of the innermost step, in percent of the whole.
double from = 0, to = 100;
int depth = 0;
// The last percent shown inside the steps.
int shown = -1;

} // namespace

TProgressStep::TProgressStep(double From, double To)
    : from_(from)
    , to_(to)
{
    const double span = to - from;
    const double a = from + span * std::clamp(From, 0.0, 100.0) / 100;
    const double b = from + span * std::clamp(To, 0.0, 100.0) / 100;
    from = a;
    to = std::max(a, b);
    if (depth++ == 0)
        shown = -1;
    HookProgressBar(0);
}

TProgressStep::~TProgressStep()
{
    // The step's work is done, whatever it said last.
    HookProgressBar(100);
    from = from_;
    to = to_;
    if (--depth == 0) {
        shown = -1;
        HookProgressBar(101);
    }
}

bool ProgressStepActive()
{
    return depth > 0;
}

int ProgressShownInSteps(int Percent)
{
    if (depth == 0)
        return Percent;
    const double p = std::clamp(Percent, 0, 100);
    // At most 99 inside the steps: 100 would take the bar away before the
    // whole is done.
    const int whole = std::min(int(std::floor(from + (to - from) * p / 100)), 99);
    // Forward only: a step that starts again at 0 does not take back what
    // the steps before it showed.
    if (whole <= shown)
        return -1;
    shown = whole;
    return whole;
}

TProgressCounter::TProgressCounter(double Total)
    : total_(Total > 0 ? Total : 1)
{
}

void TProgressCounter::Report(double Units)
{
    const int percent = int(std::min(Units / total_ * 100, 100.0));
    HookProgressBar(percent);
    // The next whole percent.
    next_ = total_ * (percent + 1) / 100;
}
