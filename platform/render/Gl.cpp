/*
 * Wraps the OpenGL calls for building shader programs, setting uniforms and refilling streamed
 * buffers. A program build first issues every compile and link call, and reads the results back
 * only in the finishing half, which hands the program to the caller and drops the shaders. Uniform
 * setters go through one cache of last sent values, keyed by program and name, so they reach the
 * driver only on a change. All of it needs a current context, and the setters also need their
 * program in use.
 */
#include "platform/render/Gl.h"

#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Shaders.h"

namespace bb::render::gl {

int contextVersion() {
#ifdef __EMSCRIPTEN__
  // "OpenGL ES 3.0 (WebGL 2.0 ...)"
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // A null or unexpected string gives 0, which is below any needed version; "OpenGL ES 3.0" gives
  // 30.
  if (!v || std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
#else
  return epoxy_gl_version();
#endif
}

namespace {

// A shader's or a program's info log, through the matching pair of calls.
template <class GetParameter, class GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
  GLint len = 0;
  getParameter(object, GL_INFO_LOG_LENGTH, &len);
  // The length counts the closing zero and is 0 when there is no log. At least one zeroed char is
  // kept, so the result is a terminated string even if nothing is written.
  std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
  getLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

// Does not ask for the compile status, since that query could wait for the compiler;
// finishProgram() asks if the link fails.
GLuint shader(GLenum type, const char* source) {
  const GLuint s = glCreateShader(type);
  const std::string text = shaders::source(source, kGles);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Empty when `s` compiled, else what says why.
std::string compileError(GLuint s, GLenum type, const char* name) {
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) {
    return {};
  }
  return std::string("the ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
         " shader does not compile:\n" + infoLog(s, glGetShaderiv, glGetShaderInfoLog);
}

}  // namespace

ProgramBuild startProgram(const char* name, const char* vertex, const char* fragment) {
  ProgramBuild b;
  b.name = name;
  b.vertex = shader(GL_VERTEX_SHADER, vertex);
  b.fragment = shader(GL_FRAGMENT_SHADER, fragment);
  b.program = glCreateProgram();
  glAttachShader(b.program, b.vertex);
  glAttachShader(b.program, b.fragment);
  glLinkProgram(b.program);
  return b;
}

GLuint finishProgram(ProgramBuild& b, std::string& error) {
  GLint ok = 0;
  glGetProgramiv(b.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // The shader that did not compile says why; else the link does.
    error = compileError(b.vertex, GL_VERTEX_SHADER, b.name);
    if (error.empty()) {
      error = compileError(b.fragment, GL_FRAGMENT_SHADER, b.name);
    }
    if (error.empty()) {
      error = std::string("the ") + b.name + " shaders do not link:\n" +
              infoLog(b.program, glGetProgramiv, glGetProgramInfoLog);
    }
    glDeleteProgram(b.program);
    b.program = 0;
  }
  // While attached to a live program the shaders are only marked for deletion, and go when the
  // program does.
  glDeleteShader(b.vertex);
  glDeleteShader(b.fragment);
  return std::exchange(b.program, 0);
}

GLuint program(const char* name, const char* vertex, const char* fragment, std::string& error) {
  ProgramBuild b = startProgram(name, vertex, fragment);
  return finishProgram(b, error);
}

bool Uniforms::same(GLuint program, const char* name, const float* value, int count, GLint& location) {
  Slot* slot = nullptr;
  for (Slot& s : slots_) {
    if (s.program == program && (s.name == name || std::strcmp(s.name, name) == 0)) {
      slot = &s;
      break;
    }
  }
  if (!slot) {
    slot = &slots_.emplace_back();
    slot->program = program;
    slot->name = name;
    // A missing uniform's -1 is cached too, so it is not looked up again; GL ignores a set to -1.
    slot->location = glGetUniformLocation(program, name);
  }
  location = slot->location;
  // A new slot has count 0, so its first value is sent even when it is all zeros.
  if (slot->count == count && std::memcmp(slot->value, value, sizeof(float) * std::size_t(count)) == 0) {
    return true;
  }
  slot->count = count;
  std::memcpy(slot->value, value, sizeof(float) * std::size_t(count));
  return false;
}

void Uniforms::set(GLuint p, const char* name, const Mat4& m) {
  GLint at = -1;
  if (!same(p, name, glm::value_ptr(m), 16, at)) {
    glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
  }
}
void Uniforms::set(GLuint p, const char* name, Vec3 v) {
  GLint at = -1;
  if (!same(p, name, glm::value_ptr(v), 3, at)) {
    glUniform3f(at, v.x, v.y, v.z);
  }
}
void Uniforms::set(GLuint p, const char* name, Vec2 v) {
  GLint at = -1;
  if (!same(p, name, glm::value_ptr(v), 2, at)) {
    glUniform2f(at, v.x, v.y);
  }
}
void Uniforms::set(GLuint p, const char* name, int v) {
  GLint at = -1;
  // Exact for magnitudes up to 16777216, so different ints in that range never compare equal.
  const float f = float(v);
  if (!same(p, name, &f, 1, at)) {
    glUniform1i(at, v);
  }
}

void upload(GLuint buffer, GLenum target, const void* data, std::size_t bytes, std::size_t& capacity) {
  glBindBuffer(target, buffer);
  if (kGles) {
    // WebGL fills a buffer made without data with zeros before the copy into it: one call that
    // makes it from the data is half the calls and no fill.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    capacity = bytes;
    return;
  }
  if (bytes > capacity) {
    // Half as much again leaves room to grow: 1000 bytes into an empty buffer reserve 1500, and a
    // later 1200 keeps that size.
    capacity = bytes + bytes / 2;
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) {
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
}

}  // namespace bb::render::gl
