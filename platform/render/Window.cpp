/*
 * Brings up SDL video, a double-buffered window and its GL context, then reads the renderer's name
 * to settle the sample count. open() fills the Window step by step, so an early return leaves the
 * destructor to release what was already made. The context stays current on the calling thread,
 * and swap() presents its back buffer.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/render/Gl.h"
#include "platform/render/Page.h"

namespace bb::render {

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
  // A video subsystem that is already running is left alone, so SDL's start count does not grow
  // with each window.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL cannot start video: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (o.resizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  if (o.highDpi) {
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  }
  if (o.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  const int x = o.centred ? int(SDL_WINDOWPOS_CENTERED) : o.x, y = o.centred ? int(SDL_WINDOWPOS_CENTERED) : o.y;
  // The window and its context are made once, single-sampled: multisampling is the renderer's
  // offscreen target, chosen below once the context says what the renderer is. (Asking the window
  // for samples would mean a second window wherever they turn out unwanted or refused.)
  SDL_GL_ResetAttributes();
  // These must precede SDL_CreateWindow, which picks the pixel format from them; set afterwards
  // they would not change this window.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, gl::kContextMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kContextMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gl::kGles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  w->window_ = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
  if (!w->window_) {
    error = std::string("SDL cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string(gl::kGles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // glGetString needs the current context; a null result becomes an empty name, which matches no
  // CPU rasteriser.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->renderer_ = name ? name : "";
  // A non-empty page name replaces the driver's before the software test, so the test judges the
  // replacement.
  if (const std::string gpu = page::glRenderer(); !gpu.empty()) {
    w->renderer_ = gpu;
  }
  w->software_ = isSoftwareRenderer(w->renderer_);
  // With 4 samples asked for, a software renderer gets 0, or 4 when plainOnSoftware is off; a
  // negative request becomes 0.
  w->samples_ = w->software_ && o.plainOnSoftware ? 0 : std::max(0, o.msaaSamples);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  error.clear();
  return w;
}

bool Window::isSoftwareRenderer(const std::string& name) {
  // Matches anywhere in the name but with exact case: "Mesa llvmpipe" counts, "LLVMPIPE" does not.
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "SWR", "SwiftShader", "Software Rasterizer"}) {
    if (name.find(cpu) != std::string::npos) {
      return true;
    }
  }
  return false;
}

Window::~Window() {
  // The context goes before its window; either is null if open() stopped early.
  if (context_) {
    SDL_GL_DeleteContext(context_);
  }
  if (window_) {
    SDL_DestroyWindow(window_);
  }
}

void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace bb::render
