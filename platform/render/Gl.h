#pragma once
// Thin helpers over OpenGL objects used inside the renderer only.
#include <epoxy/gl.h>

#include <string>

#include "platform/Math.h"

namespace bb::render::gl {

// Compiles and links a vertex and fragment shader. Returns 0 and fills `error` with the log.
GLuint program(const char* name, const char* vertex, const char* fragment, std::string& error);

// Uniform setters by name; a uniform the compiler removed is silently ignored.
void set(GLuint program, const char* name, const Mat4& m);
void set(GLuint program, const char* name, Vec3 v);
void set(GLuint program, const char* name, Vec2 v);
void set(GLuint program, const char* name, int v);

// Replaces a dynamic buffer's contents, growing it when needed (orphaning the old storage so the
// driver need not wait for the previous frame's draws).
void upload(GLuint buffer, GLenum target, const void* data, std::size_t bytes, std::size_t& capacity);

}  // namespace bb::render::gl
