#pragma once
// A synthetic map for benchmarks and bug reports: ten layers and lines of 2
// to 50 vertices wandering over a few square kilometres of the 2000
// coordinate system, the same for the same seed.

// Empties the open map and fills it with Count lines.
void GenerateSyntheticMap(long long Count, unsigned Seed = 1);

// Empties the open map and fills it with Count objects as a surveyor's map
// mixes them, on ten layers: open lines, polygons (some filled), texts with
// Polish letters, multi-line texts, numbered free points with heights and
// symbols of the K-1 table. The same for the same seed.
void GenerateMixedMap(long long Count, unsigned Seed = 1);
