#pragma once
// Whether a scanner is installed on this computer. The program asks SANE
// (loaded when the check runs, so the program starts without it); tests put
// their own probe in its place and never reach the system's scanners.
#include <functional>

// The number of scanners found; 0 also when SANE is not installed.
using TScannerProbe = std::function<int()>;
TScannerProbe& ScannerProbe();

// The probe by SANE itself.
int SaneScannerCount();
