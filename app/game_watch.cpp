#include "app/game_watch.h"

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton_component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/hint.h"
#include "game/level_play/level.h"
#include "game/progress/local_storage.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"
#include "game/ui/game_play.h"
#include "game/progress/store_popup.h"
#include "game/ui/ui_controller.h"

namespace {

std::string HeadAnimation(const Level& level) {
    if (!level.character || !level.character->headAnim) return "";
    auto entry = level.character->headAnim->state().GetCurrent(0);
    return entry ? entry->animationName() : "";
}

}  // namespace

std::string LoseTypeOfAnimation(const std::string& animation) {
    static const std::pair<const char*, const char*> kFamilies[] = {
        {"lose_", "Normal"}, {"boom_", "Boom"}, {"zap_", "Electrocution"}};
    for (auto [prefix, type] : kFamilies)
        if (animation.rfind(prefix, 0) == 0) return type;
    return "";
}

GameWatch::GameWatch(engine::Engine& engine) : engine_(engine) {
    logListener_ = engine::log::AddListener(&GameWatch::OnLogLine, this);
}

GameWatch::~GameWatch() {
    engine::log::RemoveListener(logListener_);
    FlushLog();
}

void GameWatch::OnLogLine(const engine::log::Entry& entry, void* user) {
    if (entry.level < engine::log::Level::Error) return;
    auto* self = static_cast<GameWatch*>(user);
    // May run on the logging thread: queue it for the next frame.
    std::lock_guard lock(self->logMutex_);
    self->pendingLog_.push_back(
        {{"event", "log_error"}, {"subsystem", entry.subsystem}, {"message", entry.message}});
}

void GameWatch::Emit(nlohmann::json event) {
    if (!sink_) return;
    event["time"] = engine_.time().time;
    sink_(event);
}

void GameWatch::FlushLog() {
    std::vector<nlohmann::json> lines;
    {
        std::lock_guard lock(logMutex_);
        lines.swap(pendingLog_);
    }
    for (auto& line : lines) Emit(std::move(line));
}

void GameWatch::LateUpdate() {
    FlushLog();
    WatchLevel();
    WatchScreens();
    WatchCounters();
}

void GameWatch::CaptureHintRoute(Level& level) {
    hintRoute_.clear();
    Hint* hint = level.gameObject()->GetComponentInChildren<Hint>();
    engine::LineRenderer* line =
        hint ? hint->gameObject()->GetComponent<engine::LineRenderer>() : nullptr;
    if (!line || !level.rootObject) return;
    hintRoute_.push_back(level.rootObject->transform().position().xy());
    for (int i = 0; i < line->positionCount(); ++i) {
        engine::Vec3 p = line->GetPosition(i);
        if (!line->useWorldSpace()) p = line->transform().TransformPoint(p);
        hintRoute_.push_back(p.xy());
    }
}

void GameWatch::WatchLevel() {
    GameController* game = GameController::instance.get();
    Level* level = game ? game->currentLevel.get() : nullptr;
    if (level != level_.get()) {
        level_ = engine::Ref<Level>(level);
        doneDraw_ = isWin_ = isLose_ = false;
        hintRoute_.clear();
        levelNumber_ = 0;
        if (level) {
            levelNumber_ = game->currentLevelID;
            CaptureHintRoute(*level);
            Emit({{"event", "level_loaded"},
                  {"level", levelNumber_},
                  {"bonus", level->isLevelBonus}});
        }
    }
    if (!level) return;
    if (level->doneDraw && !doneDraw_) {
        doneDraw_ = true;
        Emit({{"event", "path_released"},
              {"level", levelNumber_},
              {"points", game->pointsList.size()},
              {"length", game->lengthLine},
              {"ink", game->lengthLineLimit}});
    }
    if (level->isWin && !isWin_) {
        isWin_ = true;
        Emit({{"event", "outcome"}, {"kind", "win"}, {"level", levelNumber_}});
    }
    if (level->isLose && !isLose_) {
        isLose_ = true;
        const std::string animation = HeadAnimation(*level);
        Emit({{"event", "outcome"},
              {"kind", "lose"},
              {"level", levelNumber_},
              {"loseType", LoseTypeOfAnimation(animation)},
              {"animation", animation}});
    }
}

void GameWatch::WatchScreens() {
    UIController* ui = UIController::instance.get();
    if (!ui) return;
    auto screen = [&](const char* name, BaseUI* s) {
        const bool shown = s && s->container && s->container->activeInHierarchy();
        bool& was = shown_[name];
        if (shown != was)
            Emit({{"event", shown ? "screen_opened" : "screen_closed"}, {"screen", name}});
        was = shown;
    };
    auto popup = [&](const char* name, BasePopup* p) {
        const bool shown = p && p->isActive;
        bool& was = shown_[name];
        if (shown != was)
            Emit({{"event", shown ? "popup_opened" : "popup_closed"}, {"popup", name}});
        was = shown;
    };
    screen("GamePlay", ui->gamePlay.get());
    screen("MainMenu", ui->mainMenu.get());
    screen("SelectLevel", ui->selectLevel.get());
    screen("Win", ui->win.get());
    screen("Endless", ui->endless.get());
    popup("Store", ui->storePopup.get());
    popup("Spin", ui->spinPopup.get());
    popup("Rate", ui->ratePopup.get());
    popup("Gift", ui->giftPopup.get());
}

void GameWatch::WatchCounters() {
    const int coins = LocalStorage::NumberOfCoin();
    const int hints = LocalStorage::NumberOfHint();
    if (coins_ >= 0 && coins != coins_)
        Emit({{"event", "coins_changed"}, {"coins", coins}, {"delta", coins - coins_}});
    if (hints_ >= 0 && hints != hints_)
        Emit({{"event", "hints_changed"}, {"hints", hints}, {"delta", hints - hints_}});
    coins_ = coins;
    hints_ = hints;
}
