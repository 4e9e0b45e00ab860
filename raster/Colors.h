#pragma once

#include <cstdint>

namespace raster {

// Packed 0x00BBGGRR: red in the low byte, blue in the third; 0 is black.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// The surface stores what Qt's RGB32 images hold: 0xFFRRGGBB.
constexpr std::uint32_t ToRgb32(TColor color) {
  const auto c = static_cast<std::uint32_t>(color);
  return 0xFF000000U | ((c & 0xFFU) << 16U) | (c & 0xFF00U) | ((c >> 16U) & 0xFFU);
}

constexpr TColor FromRgb32(std::uint32_t rgb) {
  return static_cast<TColor>(((rgb & 0xFFU) << 16U) | (rgb & 0xFF00U) | ((rgb >> 16U) & 0xFFU));
}

} // namespace raster
