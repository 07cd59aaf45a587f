#pragma once
// A zeroed block of a text file (a sector never written, a copy that
// failed) leaves a run of NUL bytes in the one line it merges the lines
// around it into: how many records it took is not known, only that no more
// than the run's length over the smallest record's fit in it.
#include <algorithm>
#include <cstddef>
#include <string_view>

// The length of the longest run of NUL bytes in Line.
inline std::size_t LongestZeroRun(std::string_view Line)
{
    std::size_t longest = 0, run = 0;
    for (const char c : Line) {
        run = c == '\0' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The records a zeroed run of Zeros bytes may have held beyond the one it
// is counted as: none when it is shorter than the smallest record
// (Smallest bytes, its line ends included).
inline long RecordsInZeroRun(std::size_t Zeros, std::size_t Smallest)
{
    return Smallest > 0 ? long(Zeros / Smallest) : 0;
}
