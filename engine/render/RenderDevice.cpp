/*
 * Opens an SDL window or offscreen context with OpenGL, turns SDL events into UI pointer input and
 * draws each frame. Create sets up the asset libraries, the UI renderer and the scene builder, and
 * adds SDL video and a GL backend unless the mode is headless. RenderFrame fills a scene frame and
 * a 2D batch on the CPU, then calls ShowPending for the frame before, and only then issues GL
 * work; Present hands that work over and marks it pending. The last frame's data stays in Impl
 * until the next RenderFrame, which is what lets ReadPixels and Screenshot draw it again. Without
 * a backend the drawing calls return early, so callers need no headless branch.
 */
#include "engine/render/RenderDevice.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Batch2D.h"
#include "engine/render/GLBackend.h"
#include "engine/render/OverlayStack.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SceneCover.h"
#include "engine/render/SceneFrame.h"
#include "engine/render/Screen.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/UIEvents.h"

namespace engine {

using SteadyClock = std::chrono::steady_clock;

// State shared by the device's methods. Member order matters: ui and builder are constructed from
// libraries inside assets and are declared after it, so they are destroyed before it.
struct RenderDevice::Impl {
  RenderOptions options;
  SDL_Window* window = nullptr;
  bool mouseCaptured = false;
  SDL_GLContext context = nullptr;
  // Set once SDL video has started; it tells the destructor to shut the subsystem down and
  // PollEvents that there is a queue to read.
  bool sdlVideo = false;
  std::unique_ptr<GLBackend> gl;
  std::unique_ptr<RenderAssets> assets;
  std::unique_ptr<UIRenderer> ui;
  std::unique_ptr<SceneFrameBuilder> builder;
  UIEvents events;
  SceneFrame frame;
  Batch2D batch;
  PixelRect open;  // of the last frame: what the UI over it left uncovered
  size_t tints = 0;  // of the last frame: its first UI commands, drawn over the scene before its stretch
  OverlayStack overlays;
  FrameStats stats;
  bool quit = false;
  bool focused = true;
  bool minimized = false;
  bool fullscreen = false;
  bool rendered = false;
  Vec2 size{1280, 720};
  int frameWidth = 0, frameHeight = 0;  // of the last frame drawn
  float frameScale = 1;
  // Earliest moment the frame cap lets ShowPending continue; moved on by one period per capped
  // frame and reset by SetFrameCap.
  SteadyClock::time_point nextPresent = SteadyClock::now();
  bool pending = false;  // a frame handed to the GPU and not yet shown

  // Shows the frame handed over last and holds to the frame cap (in a
  // window), or waits until the GPU has finished it (offscreen). Done once
  // the next frame is built, so the game's work on it runs while the GPU
  // (on a software rasteriser, the processor's other threads) still draws
  // this one.
  void ShowPending() {
    // Does nothing before the first Present, or when RenderFrame runs twice without one, so a
    // frame is swapped at most once. The flag is cleared before the work starts.
    if (!pending) return;
    pending = false;
    const bool windowed = options.mode == RenderMode::Windowed;
    if (windowed) SDL_GL_SwapWindow(window);
    gl->WaitForFrames(0);
    const int cap = options.frameCap;
    if (!windowed || cap <= 0) return;
    // A cap of 60 gives a period of about 16.7 ms. Adding it to the previous deadline rather than
    // to the current time keeps small oversleeps from piling up. If the deadline was 0 ms and the
    // time is 100 ms, the next one is the later of 16.7 and 83.3, so only a short burst of frames
    // goes without sleeping.
    const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / cap));
    const auto now = SteadyClock::now();
    if (nextPresent > now) std::this_thread::sleep_until(nextPresent);
    // After a long stall start counting again rather than rushing to catch up.
    nextPresent = std::max(nextPresent + period, SteadyClock::now() - period);
  }

  // Also runs when Create gives up halfway, so each step checks that its part was made. The order
  // is backend, context, window, video subsystem: each needs the ones after it still alive.
  ~Impl() {
    gl.reset();  // its GL objects die with the context
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Passes the drawable size on to the screen and the click dispatcher, so layout and hit tests
  // agree with what is drawn. A drawable of zero width or height keeps the last good size, and
  // with no window the configured size stands.
  void UpdateSize() {
    if (window) {
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(window, &w, &h);
      if (w > 0 && h > 0) size = {float(w), float(h)};
    }
    SetScreenSize(size);
    events.SetScreenSize(size);
  }

  // Window coordinates to drawable pixels (they differ on high-DPI screens).
  Vec2 ToPixels(float x, float y) const {
    // With a 1280x720 window on a 2560x1440 drawable, a click at (640, 360) becomes (1280, 720).
    // With no usable window size the point passes unchanged, which also avoids a division by zero.
    if (!window) return {x, y};
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return {x, y};
    return {x * size.x / float(ww), y * size.y / float(wh)};
  }

  // Tries each GL profile with a fresh window and stops at the first that gives a context, leaving
  // it current. Failures are gathered in reasons, so the final error explains every attempt. On
  // false, window and context are both null.
  bool CreateContext(std::string* error) {
    // Desktop GL 3.3 core first; GLES 3.0 where that is all there is.
    struct Attempt {
      int profile, major, minor;
    };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    std::string reasons;
    for (const Attempt& a : attempts) {
      // SDL reads these attributes when it creates the window and context, so they must be set
      // before both, and again for the second profile.
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      // A window's frame is drawn straight into it, depth and all.
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      Uint32 flags = SDL_WINDOW_OPENGL;
      if (options.mode == RenderMode::Windowed) {
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      }
      window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
      if (!window) {
        reasons += std::string(" window: ") + SDL_GetError() + ";";
        continue;
      }
      context = SDL_GL_CreateContext(window);
      if (context) break;
      reasons += std::string(a.profile == SDL_GL_CONTEXT_PROFILE_ES ? " GLES 3.0: " : " GL 3.3 core: ") + SDL_GetError() + ";";
      // The window was made for the profile that just failed; the next attempt needs one created
      // under its own attributes.
      SDL_DestroyWindow(window);
      window = nullptr;
    }
    if (!context) {
      if (error) *error = "no OpenGL context could be created (video driver \"" +
                          std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") + "\"):" + reasons;
      return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Fullscreen applies to windowed mode only, so the flag matches the window flags chosen above.
    fullscreen = options.fullscreen && options.mode == RenderMode::Windowed;
    return true;
  }
};

// Constructor and destructor are defined here because unique_ptr needs the complete Impl to delete
// it, and the header only declares it.
RenderDevice::RenderDevice() : impl_(std::make_unique<Impl>()) {}
RenderDevice::~RenderDevice() = default;

// Returns null with the reason in error when SDL video, the context or the backend fails; the
// device's destructor then releases whatever had been made.
std::unique_ptr<RenderDevice> RenderDevice::Create(const RenderOptions& options, std::string* error) {
  std::unique_ptr<RenderDevice> device(new RenderDevice());
  Impl& m = *device->impl_;
  m.options = options;
  // At least one pixel each way, so a zero or negative configured size never reaches the screen
  // size or a division.
  m.size = {float(std::max(1, options.width)), float(std::max(1, options.height))};
  std::filesystem::path content = options.contentDir;
  // The folder given in the options wins, then the running engine's, then the default content
  // root.
  if (content.empty() && Engine::Current()) content = Engine::Current()->contentDir();
  if (content.empty()) content = ContentRoot();
  m.assets = std::make_unique<RenderAssets>(content);
  m.ui = std::make_unique<UIRenderer>(m.assets->pictures, m.assets->fonts);
  m.builder = std::make_unique<SceneFrameBuilder>(m.assets->materials, m.assets->meshes, m.assets->pictures);

  if (options.mode != RenderMode::Headless) {
    // SDL picks its video driver during initialisation, so the hint has to come first.
    if (options.mode == RenderMode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = std::string("SDL video could not start: ") + SDL_GetError();
      return nullptr;
    }
    m.sdlVideo = true;
    if (!m.CreateContext(error)) return nullptr;
    m.gl = GLBackend::Create(error);
    if (!m.gl) {
      if (error) *error = "OpenGL backend: " + *error;
      return nullptr;
    }
    // Needs the context made current above; without one SetVsync only stores the setting.
    device->SetVsync(options.vsync);
    Log::Info("Render: " + m.gl->description() + (options.mode == RenderMode::Offscreen ? " (offscreen)" : ""));
  }
  m.UpdateSize();
  InstallRenderInterpolation();
  return device;
}

RenderMode RenderDevice::mode() const { return impl_->options.mode; }
bool RenderDevice::drawing() const { return impl_->gl != nullptr; }
Vec2 RenderDevice::size() const { return impl_->size; }
std::string RenderDevice::description() const { return impl_->gl ? impl_->gl->description() : "no rendering (headless)"; }
bool RenderDevice::quitRequested() const { return impl_->quit; }
UIEvents& RenderDevice::uiEvents() { return impl_->events; }
UIRenderer& RenderDevice::uiRenderer() { return *impl_->ui; }
RenderAssets& RenderDevice::assets() { return *impl_->assets; }
const FrameStats& RenderDevice::stats() const { return impl_->stats; }
void RenderDevice::AddOverlay(Overlay* overlay, int layer) { impl_->overlays.Add(overlay, layer); }
void RenderDevice::RemoveOverlay(Overlay* overlay) { impl_->overlays.Remove(overlay); }
bool RenderDevice::focused() const { return impl_->focused; }
bool RenderDevice::minimized() const { return impl_->minimized; }
int RenderDevice::framesInFlight() const { return impl_->gl ? impl_->gl->framesInFlight() : 0; }

// Drains the SDL queue, updating window state and offering pointers to the overlays before the
// sink sees each event. Events handled here, F11 included, still reach the sink, with taken false.
void RenderDevice::PollEvents(const EventSink& sink) {
  Impl& m = *impl_;
  if (!m.sdlVideo) return;
  SDL_Event ev;
  Engine* engine = Engine::Current();
  while (SDL_PollEvent(&ev)) {
    bool taken = false;
    // Looked up for each event, so a scene change made while handling one applies to the next.
    Scene* scene = engine ? engine->activeScene() : nullptr;
    switch (ev.type) {
      case SDL_QUIT: m.quit = true; break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: m.UpdateSize(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            m.focused = false;
            // The release of a held button or finger may never arrive once focus is gone, so
            // presses in progress are cancelled.
            m.events.CancelAll();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: m.focused = true; break;
          case SDL_WINDOWEVENT_MINIMIZED: m.minimized = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: m.minimized = false; break;
          case SDL_WINDOWEVENT_HIDDEN: m.minimized = true; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are ignored; otherwise holding F11 or Alt+Enter would keep flipping the
        // mode.
        if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_F11 ||
                               (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))))
          SetFullscreen(!m.fullscreen);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL can also report a touch as a synthetic mouse event. Those are skipped because the
        // finger cases handle the same touch, which would otherwise press twice. The real mouse
        // uses pointer id -1.
        if (scene && ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
          taken = m.overlays.PointerDown(m.events, scene, -1, m.ToPixels(float(ev.button.x), float(ev.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (scene && ev.motion.which != SDL_TOUCH_MOUSEID)
          taken = m.overlays.PointerMove(m.events, scene, -1, m.ToPixels(float(ev.motion.x), float(ev.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (scene && ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
          taken = m.overlays.PointerUp(m.events, scene, -1, m.ToPixels(float(ev.button.x), float(ev.button.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!scene) break;
        // Fingers come in 0..1 of the window.
        const Vec2 p{ev.tfinger.x * m.size.x, ev.tfinger.y * m.size.y};
        const int64_t id = int64_t(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) taken = m.overlays.PointerDown(m.events, scene, id, p);
        else if (ev.type == SDL_FINGERMOTION) taken = m.overlays.PointerMove(m.events, scene, id, p);
        else taken = m.overlays.PointerUp(m.events, scene, id, p);
        break;
      }
      default: break;
    }
    if (sink) sink(&ev, taken);
  }
}

// Everything up to ShowPending is CPU work that overlaps the GPU's drawing of the previous frame;
// moving GL calls ahead of it would lose that overlap. A null scene leaves the 3D frame empty, and
// the overlays are still drawn.
void RenderDevice::RenderFrame(Scene* scene, float alpha) {
  Impl& m = *impl_;
  if (!m.gl) return;
  const auto t0 = SteadyClock::now();
  m.UpdateSize();
  const int w = int(m.size.x), h = int(m.size.y);
  FrameStats s;
  // Quality is read anew each frame, so a SetQuality call takes effect at the next RenderFrame.
  m.builder->SetLimits(m.options.quality.maxLights, m.options.quality.shadows, m.options.quality.ambientOcclusion);
  m.builder->SetDetailLimits(m.options.quality.triangleBudget, m.options.quality.detailDistance);
  m.builder->SetSceneScale(m.options.quality.renderScale);
  m.builder->SetNormalMaps(m.options.quality.normalMaps);
  m.frame.Clear();
  m.batch.Clear();
  if (scene) m.builder->Build(*scene, alpha, m.frame);
  m.overlays.Draw(*m.ui, scene, m.size, m.batch);
  // Both measurements read the finished batch, so they must follow the overlays' drawing. With
  // nothing of the scene visible there is nothing to tint, and the count is 0.
  m.open = VisibleSceneRect(m.batch, w, h);
  m.tints = m.open.empty() ? 0 : SceneTints(m.batch, w, h);
  // Taken before ShowPending, so buildMs leaves out the swap, the GPU wait and the frame cap's
  // sleep.
  s.buildMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
  m.ShowPending();
  m.gl->SetTextureFilter(m.options.quality.trilinear, m.options.quality.filterFar);
  m.gl->SetSpecular(m.options.quality.specular);
  m.gl->SetEdgeSmoothing(m.options.quality.fxaa);
  // Size and scale are kept for ReadPixels, which may run after a resize or a quality change and
  // must repeat the frame as it was.
  m.frameWidth = w;
  m.frameHeight = h;
  m.frameScale = m.options.quality.renderScale;
  m.gl->BeginFrame(w, h, m.frameScale, m.options.mode == RenderMode::Windowed);
  m.gl->DrawScene(m.frame, m.open, m.batch, m.tints);
  // Gets the same tint count as DrawScene, which is how the two calls divide the UI commands
  // between them.
  m.gl->Draw2D(m.batch, m.tints);
  // If opaque UI leaves 1280x360 open in a 1280x720 frame, the share is 0.5.
  s.sceneShare = float(m.open.width()) * float(m.open.height()) / (float(std::max(w, 1)) * float(std::max(h, 1)));
  s.sceneTints = int(m.tints);
  s.meshBatches = int(m.frame.batches.size());
  s.instances = int(m.frame.instances.size());
  s.culled = m.frame.culled;
  s.distant = m.frame.distant;
  s.dropped = m.frame.dropped;
  s.triangles = m.frame.triangles + m.batch.indices().size() / 3;
  s.uiCommands = int(m.batch.commands().size());
  s.uiVertices = m.batch.vertices().size();
  s.drawCalls = m.frame.drawCalls + s.uiCommands;
  m.stats = s;
  m.rendered = true;
}

void RenderDevice::WaitForGpu() {
  if (impl_->gl) impl_->gl->Finish();
}

void RenderDevice::SetQuality(const RenderQuality& quality) { impl_->options.quality = quality; }
const RenderQuality& RenderDevice::quality() const { return impl_->options.quality; }

void RenderDevice::Present() {
  Impl& m = *impl_;
  if (!m.gl) return;
  // Nothing is swapped here; the pending flag leaves that to the next RenderFrame.
  m.gl->EndFrame(kMaxFramesInFlight);
  m.pending = true;
}

// Returns false until a frame has been rendered. Offscreen the last frame is read directly, while
// a window's is drawn again from the kept frame, open rectangle, batch and tints.
bool RenderDevice::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& m = *impl_;
  if (!m.gl || !m.rendered) return false;
  if (m.options.mode == RenderMode::Windowed) {
    // The window's picture is gone with the swap; the last frame's data is
    // kept until the next, so it is drawn once more offscreen to be read.
    m.gl->BeginFrame(m.frameWidth, m.frameHeight, m.frameScale, false);
    m.gl->DrawScene(m.frame, m.open, m.batch, m.tints);
    m.gl->Draw2D(m.batch, m.tints);
  }
  return m.gl->ReadPixels(rgba, width, height);
}

// Checks the backend and the rendered flag itself, although ReadPixels does too, so each failure
// gets its own message. Every failure is logged as well as returned, and missing parent folders
// are created.
bool RenderDevice::Screenshot(const std::filesystem::path& png, std::string* error) {
  Impl& m = *impl_;
  auto fail = [&](const std::string& why) {
    const std::string msg = "screenshot " + png.string() + ": " + why;
    if (error) *error = msg;
    Log::Error("<color=red>Render:</color> " + msg);
    return false;
  };
  if (!m.gl) return fail("nothing is rendered in headless mode (run with an offscreen or windowed renderer)");
  if (!m.rendered) return fail("no frame has been rendered yet");
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) return fail("reading the frame back failed");
  std::error_code ec;
  if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
  if (ec) return fail("cannot create " + png.parent_path().string() + ": " + ec.message());
  // The last argument is the row stride in bytes: four per RGBA pixel, so 5120 for a 1280-pixel
  // row.
  if (!stbi_write_png(png.string().c_str(), w, h, 4, rgba.data(), w * 4)) return fail("cannot write the file");
  return true;
}

void RenderDevice::SetFullscreen(bool on) {
  Impl& m = *impl_;
  if (!m.window || m.options.mode != RenderMode::Windowed) return;
  if (SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Render: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  // Updated only once SDL has accepted the switch, so a failure leaves the flag matching the
  // window. The size is refreshed at once rather than when the resize event is polled.
  m.fullscreen = on;
  m.UpdateSize();
}

bool RenderDevice::fullscreen() const { return impl_->fullscreen; }

void RenderDevice::SetMouseCaptured(bool captured) {
  Impl& m = *impl_;
  if (!m.window || m.options.mode != RenderMode::Windowed || m.mouseCaptured == captured) return;
  if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0) {
    Log::Warning(std::string("Render: mouse capture failed: ") + SDL_GetError());
    return;
  }
  m.mouseCaptured = captured;
  // The switch itself moves the cursor; that jump is not a look.
  SDL_PumpEvents();
  // The order matters: pumping brings the jump into the queue, flushing drops it, and the last
  // call resets SDL's accumulated relative motion.
  SDL_FlushEvent(SDL_MOUSEMOTION);
  SDL_GetRelativeMouseState(nullptr, nullptr);
}

bool RenderDevice::mouseCaptured() const { return impl_->mouseCaptured; }

void RenderDevice::SetVsync(bool on) {
  Impl& m = *impl_;
  m.options.vsync = on;
  if (!m.context) return;
  // Adaptive sync first where offered, plain sync otherwise.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
    Log::Warning(std::string("Render: vsync is not available: ") + SDL_GetError());
}

void RenderDevice::SetFrameCap(int fps) {
  impl_->options.frameCap = std::max(0, fps);
  // Starts the schedule afresh, so a deadline left from the old cap neither delays the next frame
  // nor lets it run early.
  impl_->nextPresent = SteadyClock::now();
}

int RenderDevice::frameCap() const { return impl_->options.frameCap; }

}  // namespace engine
