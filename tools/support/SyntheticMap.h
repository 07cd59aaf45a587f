#pragma once
// A synthetic map for benchmarks and bug reports: ten layers and lines of 2
// to 50 vertices wandering over a few square kilometres of the 2000
// coordinate system, the same for the same seed.

// Empties the open map and fills it with Count lines.
void GenerateSyntheticMap(long long Count, unsigned Seed = 1);
