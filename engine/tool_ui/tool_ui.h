// ToolUi: Dear ImGui panels drawn over the stage, for tools such as the
// level editor. It feeds the window's events to ImGui through ImGui's own
// SDL2 platform back end and draws ImGui's lists through the engine's
// Renderer (the same SDL_RenderGeometry path the stage uses, clipped per
// command), as the last overlay of the frame. Without a window (offscreen
// pictures) the panels are laid out at the renderer's size and take no input.
//
// Per frame: PumpEvents, ToolUi::NewFrame, ImGui:: calls building the
// panels, then the engine frame, whose render draws them. Main thread only;
// one ToolUi at a time (ImGui has one current context).
#pragma once

#include <bitset>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class RenderSystem;
class Texture;
class Window;

/// Keys the tools use beyond ImGui's own.
enum class ToolKey { Delete, Escape, F5, Tab, Left, Right, Up, Down };

class ToolUi {
public:
    /// Starts ImGui over `window` (null: offscreen, no input) and adds its
    /// overlay to `render`. `font` (a TrueType file) and `fontSize` set the
    /// text; an empty path keeps ImGui's built-in font.
    static std::unique_ptr<ToolUi> Attach(Window* window, RenderSystem& render,
                                          const std::filesystem::path& font, float fontSize,
                                          std::string& error);
    ~ToolUi();
    ToolUi(const ToolUi&) = delete;
    ToolUi& operator=(const ToolUi&) = delete;

    /// Starts ImGui's frame; build panels after it.
    void NewFrame();

    /// While false (the default) every pointer event stays with the tools
    /// and the game's Input sees none; while true the game gets those the
    /// panels do not want (the mouse outside every panel).
    void SetPointerToGame(bool toGame) { pointerToGame_ = toGame; }
    /// The mouse is over a panel or dragging in one.
    bool WantsMouse() const;
    /// A text field has the keyboard.
    bool WantsKeyboard() const;

    /// The letter or digit key ('A'..'Z', '0'..'9') went down since the last
    /// frame (read from the window's key events, so a tap shorter than a
    /// frame still counts).
    static bool KeyPressed(char key);
    static bool KeyPressed(ToolKey key);
    /// Ctrl (or Cmd) is held, or was with a key pressed since the last frame.
    static bool CtrlHeld();
    static bool ShiftHeld();

private:
    ToolUi() = default;
    void Draw();

    Window* window_ = nullptr;
    RenderSystem* render_ = nullptr;
    int overlay_ = 0;
    std::shared_ptr<Texture> fontTexture_;
    bool pointerToGame_ = false;
    /// Where the window's last mouse event put the pointer (window points).
    bool pointerSeen_ = false;
    /// Keys (SDL scancodes) pressed since the last frame, and in it; with
    /// the modifiers held at the press.
    std::bitset<512> pressing_, pressed_;
    bool pressingCtrl_ = false, pressingShift_ = false, pressedCtrl_ = false, pressedShift_ = false;
    float pointerX_ = 0.0f, pointerY_ = 0.0f;
    bool inFrame_ = false;
};

}  // namespace engine
