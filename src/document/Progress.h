#pragma once
// Progress of long work on the main window's bar (HookProgressBar: 0 to 100
// while the work runs, 101 or more when it is done and the bar goes).
//
// Work that is one step of a longer whole (the reading of a map, then its
// tidying, then its first drawing) runs inside a TProgressStep: what the
// step's own work reports, 0 to 100, shows as the step's part of the whole,
// so the bar goes forward once from the start to the end of the whole and
// never stands at "almost done" while most of the work is still ahead.
// Steps nest. Inside a step "done" is only the end of that step; the end of
// the outermost step takes the bar away.

// The part From..To (percent) of the step it runs in, or of the whole.
class TProgressStep {
public:
    TProgressStep(double From, double To);
    ~TProgressStep();
    TProgressStep(const TProgressStep&) = delete;
    TProgressStep& operator=(const TProgressStep&) = delete;

private:
    double from_, to_;
};

// True inside a step: work that shows progress only as part of a longer
// whole (a redraw) asks this first.
bool ProgressStepActive();

// Units of work counted as they are done; the percent goes to the bar only
// when it changes, so Done may be called for every unit.
class TProgressCounter {
public:
    explicit TProgressCounter(double Total);
    void Done(double Units)
    {
        if (Units >= next_)
            Report(Units);
    }

private:
    void Report(double Units);
    double total_;
    double next_ = 0;
};

// What HookProgressBar shows for Percent: itself outside the steps; inside
// them its place in the whole, or -1 when the bar shows that already.
int ProgressShownInSteps(int Percent);
