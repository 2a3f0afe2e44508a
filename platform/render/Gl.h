#pragma once
// Thin helpers over OpenGL objects used inside the renderer only. The desktop loads OpenGL 3.3 core
// through epoxy; the web build gets OpenGL ES 3.0 (WebGL 2) from emscripten. The renderer keeps to
// the calls both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <vector>

#include "platform/Math.h"

namespace bb::render::gl {

// The context the window asks for: OpenGL 3.3 core, or OpenGL ES 3.0 in the browser.
#ifdef __EMSCRIPTEN__
inline constexpr bool kGles = true;
inline constexpr int kContextMajor = 3, kContextMinor = 0;
#else
inline constexpr bool kGles = false;
inline constexpr int kContextMajor = 3, kContextMinor = 3;
#endif

// The current context's version as major * 10 + minor, and the one the renderer needs.
int contextVersion();
inline constexpr int kNeededVersion = kContextMajor * 10 + kContextMinor;
inline constexpr const char* kApiName = kGles ? "OpenGL ES" : "OpenGL";

// Compiles and links a vertex and fragment shader (each without its version line: see Shaders.h). Returns 0 and fills
// `error` with the log.
GLuint program(const char* name, const char* vertex, const char* fragment, std::string& error);
// The same in two halves: a program sent to compile and link, and asked how that went only in
// finishProgram(), so the driver (a browser's GPU process) works on it while the caller goes on.
struct ProgramBuild {
  const char* name = "";
  GLuint vertex = 0, fragment = 0, program = 0;
};
ProgramBuild startProgram(const char* name, const char* vertex, const char* fragment);
GLuint finishProgram(ProgramBuild& build, std::string& error);

// Uniform setters by name, for programs that only these set: each location is asked of the driver
// once, and a value equal to the one the program already holds is not sent again (a browser's
// WebGL pays for every call). A uniform the compiler removed is silently ignored. forget() before
// the programs are deleted.
class Uniforms {
 public:
  void set(GLuint program, const char* name, const Mat4& m);
  void set(GLuint program, const char* name, Vec3 v);
  void set(GLuint program, const char* name, Vec2 v);
  void set(GLuint program, const char* name, int v);
  void forget() { slots_.clear(); }

 private:
  struct Slot {
    GLuint program = 0;
    const char* name = nullptr;  // the caller's literal: compared by address, then by text
    GLint location = -1;
    int count = 0;  // floats of `value` held; 0 before the first set
    float value[16] = {};
  };
  // The slot of this uniform; true when `value` (count floats) is what it already holds, else
  // it is stored and the caller sends it.
  bool same(GLuint program, const char* name, const float* value, int count, GLint& location);
  std::vector<Slot> slots_;
};

// Replaces a dynamic buffer's contents, growing it when needed (orphaning the old storage so the
// driver need not wait for the previous frame's draws; in the browser, made anew from the data).
void upload(GLuint buffer, GLenum target, const void* data, std::size_t bytes, std::size_t& capacity);

}  // namespace bb::render::gl
