#pragma once
// Standard bracket heights: the distance in millimetres, measured along the tooth axis,
// from the incisal or occlusal extreme of a tooth down to the point where its bracket is
// centred. Indexed [row][column]: the row (0 to 4) is the table the user picks, shown as the
// letters A to E; the column is the tooth index minus 1 (teeth 1 to 7).
//
// This is the one copy of the chart: the bracket positioner, the bracket positions table
// and the bracket definition page all read it from here.

namespace bracketheights {

inline constexpr int kRows = 5;
inline constexpr int kTeeth = 7;

inline constexpr float kUpper[kRows][kTeeth] = {
    {6.0f, 5.5f, 6.0f, 5.5f, 5.0f, 4.0f, 2.0f},
    {5.5f, 5.0f, 5.5f, 5.0f, 4.5f, 3.5f, 2.0f},
    {5.0f, 4.5f, 5.0f, 4.5f, 4.0f, 3.0f, 2.0f},
    {4.5f, 4.0f, 4.5f, 4.0f, 3.5f, 2.5f, 2.0f},
    {4.0f, 3.5f, 4.0f, 3.5f, 3.0f, 2.0f, 2.0f},
};

inline constexpr float kLower[kRows][kTeeth] = {
    {5.0f, 5.0f, 5.5f, 5.0f, 4.5f, 3.5f, 3.5f},
    {4.5f, 4.5f, 5.0f, 4.5f, 4.0f, 3.0f, 3.0f},
    {4.0f, 4.0f, 4.5f, 4.0f, 3.5f, 2.5f, 2.5f},
    {3.5f, 3.5f, 4.0f, 3.5f, 3.0f, 2.0f, 2.0f},
    {3.0f, 3.0f, 3.5f, 3.0f, 2.5f, 2.0f, 2.0f},
};

// Height of tooth index `tooth` (1 to 7) in table `row` (0 to 4) of one arch.
inline constexpr float height(bool upper, int row, int tooth) {
    return upper ? kUpper[row][tooth - 1] : kLower[row][tooth - 1];
}

}  // namespace bracketheights
