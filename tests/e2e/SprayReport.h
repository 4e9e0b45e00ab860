#pragma once

#include "e2e/SprayEnvelope.h"
#include "e2e/XClient.h"

#include <climits>
#include <string>
#include <vector>

namespace e2e {

// What a screenshot holds compared with where the rules let the fountain paint.
struct SprayReport {
  long nonBlack = 0;
  int highestRow = INT_MAX;
  long outside = 0;
  std::vector<std::string> examples; // the first few pixels out of place

  bool Clean() const { return outside == 0; }
  std::string Describe(long ticks) const;
};

// The shot is of the screen the rules ran on (the program's window, from its top-left corner);
// pixels inside `ignore` are not looked at.
SprayReport CompareWithEnvelope(const Screenshot& shot, const std::vector<SprayEnvelope::Span>& rows,
                                const Rect& ignore = {});

} // namespace e2e
