// GamePlay: the screen shown while a level is played: the level's title,
// the back, store, hint and skip buttons, the pencil that follows the
// fingertip while a path is drawn, and one slot per item the level asks for.
// It holds no game state: GameController and Level drive it.
//
// Buttons do nothing while the level on stage is won or lost (BlockClick);
// Store also does nothing once the path has been released. Calls into
// absent screens and popups are skipped.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/resources/template.h"
#include "game/ui/base_ui.h"

namespace engine {
class GameObject;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class GamePlay : public BaseUI {
public:
    /// Resource path of the item slot template.
    static constexpr std::string_view kItemSlotPath = "Items/ItemCollectSuggest";
    /// Seconds of the pencil's fades.
    static constexpr float kPencilFade = 0.1f;
    /// Degrees of the pencil's wobble either way, and seconds per swing.
    static constexpr float kPencilAngle = 5.0f;
    static constexpr float kPencilSwing = 0.5f;
    /// Offset by which the bottom group rises on narrow displays.
    static constexpr float kGroupBottomOffset = 200.0f;

    /// The level's title ("Level 3", "Level Bonus").
    engine::Ref<engine::Text> textLevel;
    /// Parent of the item slots; its children are exactly the current level's slots.
    engine::Ref<engine::GameObject> parentItemCollectSuggest;
    /// The hint button (GameController and Level show and hide it).
    engine::Ref<engine::GameObject> btnHint;
    /// The bottom group of buttons; raised on narrow displays.
    engine::Ref<engine::GameObject> groupBottom;
    /// Whether the pencil is used at all.
    bool showPencil = true;
    /// The pencil at the fingertip (sprite "Sprites/cursor_pencil"); inactive while not drawing.
    engine::Ref<engine::UiImage> pencil;
    /// Badges of the hint and skip buttons; kept hidden.
    engine::Ref<engine::GameObject> hintVideo, hintNumber, skipVideo;
    /// The text of the hint badge.
    engine::Ref<engine::Text> hintNumberText;

    /// Template fields: container (BaseUI) and every field above.
    static void Reflect(engine::ComponentType<GamePlay>& type);
    std::string_view typeName() const override { return "GamePlay"; }

    /// Back: under the fade, closes, destroys the level, opens level select.
    void OnClickBack();
    /// Store: opens the store popup over this screen.
    void OnClickStore();
    /// Hint: shows the level's hint at once.
    void OnClickHint();
    /// Skip: skips the level at once.
    void OnClickSkip();

    /// Refreshes the badges, hides the coin counter, opens, checks the gift rule.
    void OnOpen() override;
    /// Closes and shows the coin counter again.
    void OnClose() override;
    /// True while the level on stage is won or lost.
    bool BlockClick() const;
    /// Hides the hint badges.
    void UpdateUIButtonHint();
    /// Hides the skip badge.
    void UpdateUIButtonSkip();

    /// Shows the pencil: fades in over 0.1 s, then wobbles -5..+5 degrees (0.5 s per swing).
    void ShowPencil();
    /// Moves the pencil to the world point `pos` (z 0).
    void FocusPencil(engine::Vec2 pos);
    /// Stops the wobble, fades the pencil out over 0.1 s, then hides it.
    void HidePencil();

    /// One slot per item of the current level, in list order.
    void SetUpItemCollectSuggest();
    /// Destroys every slot, last first.
    void ResetItemCollectSuggest();
    /// Places the item slots in one centred row, in list order.
    void LayOutItemSlots();

    /// Binds the screen's buttons ("Back", "Store", "Hint", "Skip") to their
    /// handlers; sets up the item slots whenever a level is loaded, removes
    /// them when it is unloaded.
    void Awake() override;
    /// Raises the bottom group on narrow displays.
    void Start() override;

private:
    /// The slot template, loaded on first use; a missing one is logged once.
    std::shared_ptr<const engine::Template> ItemSlotTemplate();

    std::shared_ptr<const engine::Template> itemSlotTemplate_;
    bool itemSlotMissingLogged_ = false;
};
