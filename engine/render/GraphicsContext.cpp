/*
 * Opens an SDL window with a GL 3.3 core context and tracks which context is current for the rest
 * of the renderer. Create and MakeCurrent set a shared pointer to the latest context and the
 * destructor clears it, while a shared counter stamps each context with its generation. Creation
 * runs in a fixed order: video subsystem, driver, attributes, window, context, version check; a
 * failing step undoes the window and context made so far.
 */
#include "engine/render/GraphicsContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Does not own the context: the unique_ptr returned by Create does, and the destructor resets this
// before it could dangle.
GraphicsContext* s_current = nullptr;
// Only counts up, so a destroyed context's number is not handed to the next one. The first context
// gets 1, which leaves 0 to mean none.
unsigned s_generations = 0;

void Fail(const std::string& what) {
  Log::Error("Graphics: cannot create a GL 3.3 context: " + what);
}
}  // namespace

std::unique_ptr<GraphicsContext> GraphicsContext::Create(const GraphicsContextOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Fail(std::string("video init failed: ") + SDL_GetError());
    return nullptr;
  }
  // The GL driver is loaded once and kept for the process. SDL would unload it with the last GL
  // window, losing what the driver keeps for the process (leak checkers report it), and the
  // next window would load it all again.
  static bool driverPinned = false;
  // The flag stays false when loading fails, so the next Create tries again.
  if (!driverPinned) driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
  // These must be set before the window is made, because SDL chooses the window's pixel format
  // from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.resizable && !options.hidden) flags |= SDL_WINDOW_RESIZABLE;
  const int width = options.width > 0 ? options.width : 540;
  const int height = options.height > 0 ? options.height : 960;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, flags);
  if (window == nullptr) {
    Fail(std::string("no window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    Fail(std::string("no context: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  // Needs a current context. The number is major * 10 + minor, so 3.3 reads as 33, and 32 is
  // logged as 3.2.
  const int version = epoxy_gl_version();
  if (version < 33 || epoxy_is_desktop_gl() == 0) {
    Fail("the driver offers GL version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
         " only");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
  if (!options.hidden) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

  std::unique_ptr<GraphicsContext> made(new GraphicsContext());
  made->m_window = window;
  made->m_context = context;
  made->m_hidden = options.hidden;
  made->m_generation = ++s_generations;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  made->m_rendererName =
      std::string(renderer != nullptr ? renderer : "?") + ", GL " + (glVersion != nullptr ? glVersion : "?");
  s_current = made.get();
  return made;
}

bool GraphicsContext::IsAvailable() {
  static const bool available = [] {
    GraphicsContextOptions options;
    options.hidden = true;
    options.width = 16;
    options.height = 16;
    GraphicsContext* previous = s_current;
    // The temporary pointer dies at the end of this statement, so the trial context is already
    // destroyed and s_current is null when the previous context is made current again. The trial
    // uses up a generation number, but the previous context keeps its own.
    const bool made = Create(options) != nullptr;
    if (previous != nullptr) previous->MakeCurrent();
    return made;
  }();
  return available;
}

GraphicsContext* GraphicsContext::Current() {
  return s_current;
}

unsigned GraphicsContext::Generation() {
  return s_current != nullptr ? s_current->m_generation : 0;
}

GraphicsContext::~GraphicsContext() {
  // Destroying a context that is not the current one leaves the current one registered.
  if (s_current == this) s_current = nullptr;
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
  SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
  // The video subsystem stays up for the rest of the process, with the driver pinned above.
}

void GraphicsContext::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context));
  s_current = this;
}

void GraphicsContext::SwapBuffers() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
}

int GraphicsContext::DrawableWidth() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &w, &h);
  return w;
}

int GraphicsContext::DrawableHeight() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &w, &h);
  return h;
}

unsigned GraphicsContext::WindowId() const {
  return SDL_GetWindowID(static_cast<SDL_Window*>(m_window));
}

}  // namespace engine
