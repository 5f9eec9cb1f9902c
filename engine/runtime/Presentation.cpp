/*
 * Ties a host's frame loop to SDL, the display, input, the UI and screenshots. Init installs two
 * hooks on the host: one runs before the world steps and feeds it events, the other runs after the
 * step and shows the result. A windowed screenshot spans both, requested before the step and
 * checked after it, while a headless one is saved wholly in the second. A failed screenshot ends
 * the run with exit code 1.
 */
#include "engine/runtime/Presentation.h"

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Display.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/Services.h"
#include "engine/ui/EventSystem.h"

namespace kestrix::engine {

Presentation::Presentation(Host& host) : host_(host) {}

Presentation::~Presentation() {
    World* w = &host_.world();
    w->MakeCurrent();
    // The render system holds a plain pointer to the display, so it is cleared before the display
    // goes; the display in turn goes before SDL's video subsystem is shut down.
    if (auto* rs = w->FindService<RenderSystem>()) rs->SetTarget(nullptr);
    display_.reset();
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool Presentation::Init() {
    World& world = host_.world();
    world.MakeCurrent();
    const HostOptions& o = host_.options();
    // Without a positive frame number the picture is of the last frame of a limited run, or of
    // frame 1 when there is no limit: frames = 120 alone gives frame 120.
    if (!o.screenshotPath.empty())
        screenshotFrame_ = o.screenshotFrame > 0 ? o.screenshotFrame : (o.frames > 0 ? o.frames : 1);

    // Headless runs are silent but keep sample-exact sound timing.
    if (o.headless) AudioSystem::SetMode(AudioMode::Loopback);
    procedural::RegisterDefaults(Textures::Store());

    auto& input = world.Service<TouchControls>();
    input.LoadControlsFile(Services::DataDir() / "controls.json");
    if (!o.inputScript.empty() && !input.LoadInputScript(o.inputScript)) return false;

    if (!o.headless) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Error("cannot start video: %s", SDL_GetError());
            return false;
        }
        // Set before the display is created, so the destructor still shuts SDL down when that
        // fails.
        sdlStarted_ = true;
        display_ = Display::Create();
        if (!display_) return false;
        Display* d = display_.get();
        world.Service<RenderSystem>().SetTarget(d);
        world.SetRenderingEnabled(true);
        input.SetWindowToCanvas([d](Vector2 p) { return d->WindowToCanvas(p); });
        auto* ui = EventSystem::Current();
        ui->SetWindowToCanvas([d](Vector2 p) { return d->WindowToCanvas(p); });
        ui->SetNormalizedToCanvas([d](Vector2 p) { return d->NormalizedToCanvas(p); });
    }
    // Both hooks capture this object, so the host must not run frames after it is destroyed.
    host_.pollEvents = [this] { PollEvents(); };
    host_.present = [this](int frame) { Present(frame); };
    return true;
}

void Presentation::PollEvents() {
    World& world = host_.world();
    // A windowed screenshot is taken from the frame about to be drawn, before present.
    int next = host_.framesRun() + 1;
    // The host raises its frame count only after the step, so the count plus one is the number
    // Present will receive for this same frame.
    if (display_ && next == screenshotFrame_ && !screenshotDone_) {
        world.Service<RenderSystem>().RequestScreenshot(host_.options().screenshotPath);
    }
    if (!sdlStarted_) return;
    auto& input = world.Service<TouchControls>();
    auto* ui = EventSystem::Current();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) {
            // The rest of the queue is still handled and the frame completes; code 0 does not
            // replace a failure reported earlier.
            host_.RequestQuit(0);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.SendApplicationFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                world.SendApplicationFocus(false);
                input.CancelVibration();
            }
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) world.SendApplicationPause(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) world.SendApplicationPause(false);
        }
        // An event the display consumes reaches neither input nor the UI; any other goes to both,
        // including the window events handled above.
        if (display_ && display_->HandleEvent(e)) continue;
        input.HandleEvent(e);
        if (ui != nullptr) ui->HandleSdlEvent(e);
    }
}

void Presentation::Present(int frame) {
    World& world = host_.world();
    if (display_) {
        if (frame == screenshotFrame_ && !screenshotDone_) {
            screenshotDone_ = true;
            auto& rs = world.Service<RenderSystem>();
            // The world has stepped since PollEvents made the request, so this reads the outcome
            // of that capture.
            if (rs.lastScreenshotOk()) {
                Log::Info("screenshot of frame %d written to %s", frame, host_.options().screenshotPath.c_str());
            } else {
                host_.RequestQuit(1);  // the reason is logged where the write failed
            }
        }
        display_->Present();
        return;
    }
    if (frame == screenshotFrame_ && !screenshotDone_) {
        screenshotDone_ = true;
        // With no display there was no earlier request: the picture is made and written here, and
        // the result is known at once.
        if (Screenshot::Save(host_.options().screenshotPath)) {
            Log::Info("screenshot of frame %d written to %s", frame, host_.options().screenshotPath.c_str());
        } else {
            host_.RequestQuit(1);
        }
    }
}

}  // namespace kestrix::engine
