// The shaders as built into the binary: includes expanded, and the version line each context needs
// put in front (GLSL 3.30 core on the desktop, GLSL ES 3.00 with precisions in the browser).
#include "platform/render/Shaders.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace bb::render::shaders {
namespace {

struct Built {
  const char* name;
  const char* text;
};

constexpr Built kAll[] = {
    {"mesh.vert", kMeshVertex},
    {"mesh.frag", kMeshFragment},
    {"screen.vert", kScreenVertex},
    {"sky.frag", kSkyFragment},
    {"shadow.vert", kShadowVertex},
    {"shadow.frag", kShadowFragment},
    {"billboard.vert", kBillboardVertex},
    {"billboard.frag", kBillboardFragment},
    {"ribbon.vert", kRibbonVertex},
    {"ribbon.frag", kRibbonFragment},
    {"ui.vert", kUiVertex},
    {"ui.frag", kUiFragment},
    {"upscale.frag", kUpscaleFragment},
};

int count(std::string_view text, std::string_view what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(ShaderSources, AreBuiltInWithIncludesExpandedAndNoVersionOfTheirOwn) {
  for (const Built& s : kAll) {
    SCOPED_TRACE(s.name);
    const std::string_view text(s.text);
    EXPECT_EQ(count(text, "void main()"), 1);
    EXPECT_EQ(count(text, "#include"), 0);
    EXPECT_EQ(count(text, "#version"), 0);
  }
}

TEST(ShaderSources, GetTheVersionLineOfEachContext) {
  for (const Built& s : kAll) {
    SCOPED_TRACE(s.name);
    const std::string core = source(s.text, false), es = source(s.text, true);
    EXPECT_EQ(core.rfind("#version 330 core\n", 0), 0u);
    EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;\nprecision highp int;\n", 0), 0u);
    EXPECT_EQ(count(core, "#version"), 1);
    EXPECT_EQ(count(es, "#version"), 1);
    EXPECT_TRUE(core.ends_with(s.text));
    EXPECT_TRUE(es.ends_with(s.text));
  }
}

// The fog and the sky share one colour function, so a far edge meets the sky without a seam.
TEST(ShaderSources, SharePiecesWrittenOnce) {
  EXPECT_EQ(count(kMeshFragment, "vec3 skyColor("), 1);
  EXPECT_EQ(count(kSkyFragment, "vec3 skyColor("), 1);
  for (const char* quad : {kShadowVertex, kBillboardVertex, kUiVertex}) {
    EXPECT_EQ(count(quad, "vec2 quadCorner()"), 1);
  }
}

}  // namespace
}  // namespace bb::render::shaders
