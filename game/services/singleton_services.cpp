#include "game/services/singleton_services.h"

#include "engine/core/system.h"

namespace singleton_detail {

namespace {

// Does nothing each frame; its life is the engine's.
class EngineLifeMark final : public engine::System {
public:
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

}  // namespace

std::weak_ptr<int> EngineLife(engine::Engine& engine) {
    auto* mark = engine.GetSystem<EngineLifeMark>();
    if (!mark) mark = &engine.AddSystem<EngineLifeMark>(0);
    return mark->life;
}

}  // namespace singleton_detail
