#pragma once
// The block a line opens, for shading in the macro list: a While( or If(
// line with one parameter runs to its matching end, a Goto or Gosub line
// marks the label it jumps to.
#include <optional>
#include <string>
#include <vector>

inline constexpr int kNoLine = -1;

struct BlockRange {
    int start = kNoLine;
    int end = kNoLine;  // kNoLine: the end is missing
    bool operator==(const BlockRange&) const = default;
};

// The range for the line at `index`, or nothing when it opens no block.
std::optional<BlockRange> FindBlockRange(const std::vector<std::string>& lines, int index);
