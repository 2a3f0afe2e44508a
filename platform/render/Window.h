#pragma once
// Opens an SDL window with an OpenGL 3.3 core context for the renderer. Event handling stays
// with the client; this only creates, reports the drawable size and swaps.
#include <memory>
#include <string>

struct SDL_Window;

namespace bb::render {

struct WindowOptions {
  std::string title = "Bounce Brawl";
  int width = 540;  // window size in screen coordinates
  int height = 960;
  bool centred = true;  // else at x, y (screen coordinates of the client area's top left)
  int x = 0, y = 0;
  bool fullscreen = false;  // on the desktop's resolution
  // Multisampling for the renderer's world (Renderer::setSamples): samples() reads what was chosen.
  int msaaSamples = 4;
  // A software rasteriser (Mesa's llvmpipe and kin) spends the frame on multisampling: without
  // it the ring fight keeps its frame rate there. Off keeps the samples asked for.
  bool plainOnSoftware = true;
  bool vsync = true;
  bool resizable = true;
  bool highDpi = true;
};

class Window {
 public:
  // Initialises SDL video when needed (SDL_Quit stays with the client). Returns null with the
  // reason in `error`. Destroy the Renderer before its Window: its GL objects die with the context.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // Pixels of the back buffer; larger than the window size on high-DPI screens.
  void drawableSize(int& width, int& height) const;
  void swap();
  // The multisampling chosen for the renderer once the context told what it is: the options' count,
  // or 0 on a software rasteriser. The window's own framebuffer is always single-sampled.
  int samples() const { return samples_; }
  // The driver's name for the renderer, and whether it rasterises on the CPU.
  const std::string& renderer() const { return renderer_; }
  bool software() const { return software_; }
  // True for the renderer names of CPU rasterisers.
  static bool isSoftwareRenderer(const std::string& name);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int samples_ = 0;
  std::string renderer_;
  bool software_ = false;
};

}  // namespace bb::render
