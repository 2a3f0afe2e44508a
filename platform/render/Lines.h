#pragma once
// Geometry for polylines, built on the CPU every frame. A ribbon is a flat strip whose width
// vector at each point is perpendicular to both the line and the direction to the camera, so it
// always shows its full width. A dotted line is a row of points spaced evenly by arc length,
// drawn as round billboards.
#include <span>
#include <vector>

#include "platform/render/Diagnostics.h"
#include "platform/render/Types.h"

namespace bb::render {

struct RibbonVertex {
  Vec3 position;
  float across;  // -1 on one edge, +1 on the other, for the soft edge in the shader
  Vec4 color;
};

// Appends two triangles per segment. Fewer than two distinct points append nothing.
void buildRibbon(std::span<const Vec3> points, const LineStyle& style, Vec3 cameraPosition,
                 std::vector<RibbonVertex>& out, Diagnostics* diag = nullptr);

// Appends the dot centres: the first point, then one every `spacing` metres along the line.
void buildDots(std::span<const Vec3> points, const LineStyle& style, std::vector<Vec3>& out,
               Diagnostics* diag = nullptr);

// A style with width and spacing replaced by defaults where they are not positive finite numbers.
LineStyle sanitized(const LineStyle& style, Diagnostics* diag);

}  // namespace bb::render
