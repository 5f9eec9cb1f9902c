#pragma once

#include <memory>

namespace kestrix::engine {

class Display;
class Host;

/// Connects a host's world to the platform: the window and its events, input
/// devices, the UI's pointer events, audio mode, and screenshots. Headless it
/// opens no window and draws only the frame a screenshot asks for.
class Presentation {
public:
    explicit Presentation(Host& host);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    /// Opens what the host's options ask for and installs the host's hooks.
    /// False (with a logged reason) when a window was wanted and none opens.
    [[nodiscard]] bool Init();

    [[nodiscard]] Display* display() const { return display_.get(); }
    /// Frame whose picture --screenshot writes (1-based).
    [[nodiscard]] int screenshotFrame() const { return screenshotFrame_; }

private:
    void PollEvents();
    void Present(int frame);

    Host& host_;
    std::unique_ptr<Display> display_;
    int screenshotFrame_ = -1;
    bool sdlStarted_ = false;
    bool screenshotDone_ = false;
};

}  // namespace kestrix::engine
