#pragma once
// PNG output for screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace bb::render {

// Reverses the row order of a tightly packed image (OpenGL reads rows bottom up).
std::vector<std::uint8_t> flipRows(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);

// Writes `pixels` (rows top down, `channels` bytes per pixel) to `path`.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
              std::string& error);

}  // namespace bb::render
