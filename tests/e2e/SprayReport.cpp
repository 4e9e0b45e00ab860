/*
 * Walks a screenshot pixel by pixel against the envelope's row spans, gathering counts and a few
 * sample pixels that the report can then put into words.
 */
#include "e2e/SprayReport.h"

#include <algorithm>
#include <cstdint>

namespace e2e {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
// No particle is ever white: launch colours stop one short of it and fading only lowers them.
constexpr std::uint32_t kWhite = 0xFFFFFF;

} // namespace

std::string SprayReport::Describe(long ticks) const {
  std::string text = std::to_string(outside) + " of " + std::to_string(nonBlack) +
                     " non-black pixels lie where the rules cannot paint by tick " + std::to_string(ticks) + ":";
  for (const std::string& example : examples) {
    text += "\n  " + example;
  }
  return text;
}

SprayReport CompareWithEnvelope(const Screenshot& shot, const std::vector<SprayEnvelope::Span>& rows, const Rect& ignore) {
  SprayReport report;
  for (int y = 0; y < shot.height; ++y) {
    // Row y of the shot is looked up directly, so `rows` needs at least shot.height entries.
    const SprayEnvelope::Span span = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t rgb = shot.At(x, y);
      if (rgb == kBlack || ignore.Contains(x, y)) {
        continue;
      }
      ++report.nonBlack;
      // Stays INT_MAX when every pixel is black or ignored.
      report.highestRow = std::min(report.highestRow, y);
      // White is out of place even inside the span, so an example can name an x within the range
      // it prints.
      if (!span.Contains(x) || rgb == kWhite) {
        ++report.outside;
        // Caps the examples at eight, taken from the top row down, while `outside` goes on
        // counting.
        if (report.examples.size() < 8) {
          report.examples.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(rgb) +
                                    (span.Empty() ? ", row out of reach"
                                                  : ", row allows x " + std::to_string(span.left) + ".." +
                                                        std::to_string(span.right)));
        }
      }
    }
  }
  return report;
}

} // namespace e2e
