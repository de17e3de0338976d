/*
 * Connects Dear ImGui to the engine's window and renderer. Attach creates the ImGui context, turns
 * its font atlas into an engine texture, and installs an event filter and a late overlay, both of
 * which call back into the ToolUi. Between frames the filter gathers key presses and the pointer
 * position; NewFrame publishes them and opens an ImGui frame, and the overlay's Draw closes it and
 * converts its draw lists into clipped triangles. inFrame_ tracks whether a frame is open, so
 * NewFrame, Draw and the destructor can cope with a skipped draw.
 */
#include "engine/tool_ui/tool_ui.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <vector>

#include "engine/platform/window.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

/// Draws after every other overlay (the UI canvas included).
constexpr int kOverlayOrder = 1 << 20;

/// The attached tool UI (one at a time), for the static key queries.
ToolUi* g_attached = nullptr;

// Picks out the mouse and touch events that the filter may keep from the game; every other type,
// keys included, is always passed on.
bool IsPointerEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

SDL_Scancode ScancodeOf(ToolKey key) {
    switch (key) {
        case ToolKey::Delete:
            return SDL_SCANCODE_DELETE;
        case ToolKey::Escape:
            return SDL_SCANCODE_ESCAPE;
        case ToolKey::F5:
            return SDL_SCANCODE_F5;
        case ToolKey::Tab:
            return SDL_SCANCODE_TAB;
        case ToolKey::Left:
            return SDL_SCANCODE_LEFT;
        case ToolKey::Right:
            return SDL_SCANCODE_RIGHT;
        case ToolKey::Up:
            return SDL_SCANCODE_UP;
        case ToolKey::Down:
            return SDL_SCANCODE_DOWN;
    }
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

std::unique_ptr<ToolUi> ToolUi::Attach(Window* window, RenderSystem& render,
                                       const std::filesystem::path& font, float fontSize,
                                       std::string& error) {
    // ImGui's current context doubles as the "already attached" flag, so a context created
    // elsewhere also blocks attaching.
    if (ImGui::GetCurrentContext()) {
        error = "a tool UI is already attached";
        return nullptr;
    }
    std::unique_ptr<ToolUi> ui(new ToolUi());
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // panels open where the tool puts them, every run
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4.0f;
    if (!font.empty()) {
        if (!io.Fonts->AddFontFromFileTTF(font.string().c_str(), fontSize)) {
            error = "cannot read the font " + font.string();
            ImGui::DestroyContext();
            return nullptr;
        }
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Builds the atlas if needed and returns pixels that ImGui owns, so they are copied into the
    // Image. At 4 bytes a pixel, a 512 by 64 atlas takes 131072 bytes; the cast to size_t makes
    // the product wider than int.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    Image atlas;
    atlas.width = width;
    atlas.height = height;
    atlas.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    ui->fontTexture_ = Texture::Create(std::move(atlas), TextureFilter::Point, "tool UI font");
    if (!ui->fontTexture_) {
        error = "cannot make the tool UI's font texture";
        ImGui::DestroyContext();
        return nullptr;
    }
    // ImGui stores this raw pointer and hands it back in draw commands, where Draw casts it to
    // Texture. fontTexture_ keeps the texture alive for as long as the context may name it.
    io.Fonts->SetTexID(ui->fontTexture_.get());
    if (window) {
        if (!ImGui_ImplSDL2_InitForSDLRenderer(window->sdlWindow())) {
            error = "ImGui's SDL2 back end did not start";
            ImGui::DestroyContext();
            return nullptr;
        }
        ToolUi* self = ui.get();
        // Returning true keeps the event from the game. The filter holds a raw pointer to this
        // ToolUi, so the destructor has to remove it.
        window->SetEventFilter([self](const SDL_Event& e) {
            if (e.type == SDL_MOUSEMOTION) {
                self->pointerSeen_ = true;
                self->pointerX_ = static_cast<float>(e.motion.x);
                self->pointerY_ = static_cast<float>(e.motion.y);
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                       e.key.keysym.scancode < static_cast<int>(self->pressing_.size())) {
                // Auto-repeat is excluded above, so a held key counts as one press. The modifiers
                // are noted at that moment, because they may be up again by the time NewFrame
                // runs.
                self->pressing_.set(e.key.keysym.scancode);
                self->pressingCtrl_ |= (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                self->pressingShift_ |= (e.key.keysym.mod & KMOD_SHIFT) != 0;
            } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
                // With the pointer outside the window, NewFrame stops overriding the position that
                // the back end reports.
                self->pointerSeen_ = false;
            } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                // A click can arrive without a motion event before it, so buttons update the
                // position too.
                self->pointerSeen_ = true;
                self->pointerX_ = static_cast<float>(e.button.x);
                self->pointerY_ = static_cast<float>(e.button.y);
            }
            const bool seen = ImGui_ImplSDL2_ProcessEvent(&e);
            // Non-pointer events, and those the back end does not handle, go on to the game. Other
            // pointer events are kept, unless the game is allowed them and no panel wants the
            // mouse.
            if (!seen || !IsPointerEvent(e)) return false;
            return !self->pointerToGame_ || self->WantsMouse();
        });
    }
    ui->window_ = window;
    ui->render_ = &render;
    g_attached = ui.get();
    ui->overlay_ = render.AddOverlay([self = ui.get()](Renderer&) { self->Draw(); }, kOverlayOrder);
    return ui;
}

// The overlay and the filter go first, as both call into this object. The back end must shut down
// while the ImGui context still exists, and the font texture is released last, with the members.
ToolUi::~ToolUi() {
    if (g_attached == this) g_attached = nullptr;
    if (render_) render_->RemoveOverlay(overlay_);
    if (window_) {
        window_->SetEventFilter(nullptr);
        ImGui_ImplSDL2_Shutdown();
    }
    if (inFrame_) ImGui::EndFrame();
    ImGui::DestroyContext();
}

void ToolUi::NewFrame() {
    if (inFrame_) ImGui::EndFrame();  // the last frame's panels were never drawn
    ImGuiIO& io = ImGui::GetIO();
    // Presses gathered since the last call become this frame's presses and gathering starts
    // afresh. A key tapped and released between two calls therefore reads as pressed for exactly
    // one frame, so events must be pumped before this.
    pressed_ = pressing_;
    pressedCtrl_ = pressingCtrl_;
    pressedShift_ = pressingShift_;
    pressing_.reset();
    pressingCtrl_ = pressingShift_ = false;
    if (window_) {
        ImGui_ImplSDL2_NewFrame();
        // The back end polls the pointer, which stands still while it holds
        // the mouse captured for a drag on some X servers; the window's own
        // motion events always say where it is.
        if (pointerSeen_) io.MousePos = ImVec2(pointerX_, pointerY_);
    } else {
        Renderer& renderer = render_->renderer();
        // No back end fills these in offscreen, and ImGui needs both before its frame starts.
        // Every frame advances ImGui by 1/60 s, however long it really took.
        io.DisplaySize =
            ImVec2(static_cast<float>(renderer.width()), static_cast<float>(renderer.height()));
        io.DeltaTime = 1.0f / 60.0f;
    }
    ImGui::NewFrame();
    inFrame_ = true;
}

// ImGui updates these capture flags in its NewFrame, so the answers reflect the panels as of the
// latest frame.
bool ToolUi::WantsMouse() const { return ImGui::GetIO().WantCaptureMouse; }
bool ToolUi::WantsKeyboard() const { return ImGui::GetIO().WantCaptureKeyboard; }

bool ToolUi::KeyPressed(char key) {
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    // Letters have consecutive scancodes, so 'C' and 'c' both give SDL_SCANCODE_A + 2. Scancodes
    // name key positions on a US layout, not the printed letters. Any other character leaves the
    // code unknown and the answer false.
    if (key >= 'A' && key <= 'Z') code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'A'));
    if (key >= 'a' && key <= 'z') code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'a'));
    if (key >= '1' && key <= '9') code = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - '1'));
    // SDL places 0 after 9, so it cannot share the offset from SDL_SCANCODE_1.
    if (key == '0') code = SDL_SCANCODE_0;
    return code != SDL_SCANCODE_UNKNOWN && g_attached && g_attached->pressed_.test(code);
}

bool ToolUi::KeyPressed(ToolKey key) {
    return g_attached && g_attached->pressed_.test(ScancodeOf(key));
}
// Reads ImGui's state directly, so a context must exist, unlike for KeyPressed. The recorded flag
// covers a Ctrl+S whose keys were both released before the frame began.
bool ToolUi::CtrlHeld() {
    return ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeySuper ||
           (g_attached && g_attached->pressedCtrl_);
}
bool ToolUi::ShiftHeld() {
    return ImGui::GetIO().KeyShift || (g_attached && g_attached->pressedShift_);
}

void ToolUi::Draw() {
    if (!inFrame_) return;
    inFrame_ = false;
    // Closes the ImGui frame, so it has to run even when the renderer draws nothing.
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    Renderer& renderer = render_->renderer();
    if (!data || renderer.drawsNothing()) return;
    // The vertices below are already in output pixels, so any view left by earlier drawing must
    // not move them.
    renderer.SetView(Affine2D{});
    const ImVec2 origin = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> plain, textured;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        vertices.resize(static_cast<size_t>(list->VtxBuffer.Size));
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            const ImU32 c = v.col;
            // Moves each point from ImGui's display space to pixels: with origin 10 and scale 2, x
            // = 110 becomes 200. The casts keep the low 8 bits of each shifted colour channel.
            vertices[static_cast<size_t>(i)] =
                Vertex{{(v.pos.x - origin.x) * scale.x, (v.pos.y - origin.y) * scale.y},
                       Color32{static_cast<uint8_t>(c >> IM_COL32_R_SHIFT),
                               static_cast<uint8_t>(c >> IM_COL32_G_SHIFT),
                               static_cast<uint8_t>(c >> IM_COL32_B_SHIFT),
                               static_cast<uint8_t>(c >> IM_COL32_A_SHIFT)},
                       {v.uv.x, v.uv.y}};
        }
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value rather than a function, so it
                // must never be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(list, &cmd);
                continue;
            }
            // ClipRect holds two corners, while PixelRect wants a corner and a size: (10, 20, 110,
            // 70) at scale 2 and origin 0 becomes x 20, y 40, width 200, height 100.
            const PixelRect clip{static_cast<int>((cmd.ClipRect.x - origin.x) * scale.x),
                                 static_cast<int>((cmd.ClipRect.y - origin.y) * scale.y),
                                 static_cast<int>((cmd.ClipRect.z - cmd.ClipRect.x) * scale.x),
                                 static_cast<int>((cmd.ClipRect.w - cmd.ClipRect.y) * scale.y)};
            if (clip.width <= 0 || clip.height <= 0) continue;
            renderer.SetClip(&clip);
            // Panels and frames are plain colour: those triangles go
            // untextured, which SDL's software renderer fills far faster
            // than it samples the font atlas's white texel; text stays on top.
            plain.clear();
            textured.clear();
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                uint32_t corner[3];
                bool flat = true;
                for (unsigned k = 0; k < 3; ++k) {
                    // Stored indices are relative to the command's VtxOffset: index 5 with offset
                    // 1000 means vertex 1005 of this list.
                    corner[k] = static_cast<uint32_t>(
                                    list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)]) +
                                cmd.VtxOffset;
                    const ImVec2 uv = list->VtxBuffer[static_cast<int>(corner[k])].uv;
                    // Exact comparison works because ImGui copies the white texel's coordinates
                    // unchanged into solid shapes. One corner elsewhere makes the whole triangle
                    // textured.
                    flat = flat && uv.x == white.x && uv.y == white.y;
                }
                std::vector<uint32_t>& to = flat ? plain : textured;
                to.insert(to.end(), corner, corner + 3);
            }
            // The split is made per command, so commands still cover one another in list order.
            // Texture ids are cast to Texture, so an image shown in a panel must be given as a
            // Texture pointer.
            if (!plain.empty()) renderer.DrawTriangles(vertices, plain, nullptr);
            if (!textured.empty())
                renderer.DrawTriangles(vertices, textured,
                                       static_cast<const Texture*>(cmd.GetTexID()));
        }
    }
    // Lifts the last command's clip so that it does not cut off later drawing.
    renderer.SetClip(nullptr);
}

}  // namespace engine
