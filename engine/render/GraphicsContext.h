#pragma once

#include <memory>
#include <string>

namespace engine {

// How to make the window and its GL context.
struct GraphicsContextOptions {
  int width = 540;  // window size in screen coordinates (portrait by default)
  int height = 960;
  std::string title = "brindle";
  bool hidden = false;  // a hidden window: offscreen rendering, screenshots, tests
  bool resizable = true;
  bool vsync = true;  // ignored when hidden
};

// A window with an OpenGL 3.3 core context. The application's loop owns the window's events;
// this class owns creating and destroying the window and the context. Main thread only.
class GraphicsContext {
 public:
  // A new window and context, made current. Logs why and returns null when no GL 3.3 core
  // context can be made (no video driver, no GL); never crashes.
  static std::unique_ptr<GraphicsContext> Create(const GraphicsContextOptions& options = {});
  // Whether a hidden context can be made on this machine; tried once and remembered. Logs the
  // reason when it cannot.
  static bool IsAvailable();
  // The context made current most recently, or null.
  static GraphicsContext* Current();
  // The generation of the current context (0 without one): each context made gets a new one,
  // so GPU objects made under another context are made again.
  static unsigned Generation();

  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  void MakeCurrent();
  void SwapBuffers();
  // The drawable size in pixels (may differ from the window size on high-density screens).
  int DrawableWidth() const;
  int DrawableHeight() const;
  bool Hidden() const { return m_hidden; }
  // The SDL window (SDL_Window*) for the application's event loop; opaque to everyone else.
  void* NativeWindow() const { return m_window; }
  // The SDL window id, to match window events to this window.
  unsigned WindowId() const;
  // GL_RENDERER and GL_VERSION strings, for the log and diagnostics.
  const std::string& RendererName() const { return m_rendererName; }

 private:
  GraphicsContext() = default;
  void* m_window = nullptr;   // SDL_Window*
  void* m_context = nullptr;  // SDL_GLContext
  bool m_hidden = false;
  unsigned m_generation = 0;
  std::string m_rendererName;
};

}  // namespace engine
