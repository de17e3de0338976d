// Component, record, enum and asset types the resource tests register, and
// a fixture with a fresh engine, a clean cache and the test resource root.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "tests/support/test_support.h"

namespace restest {

using engine::Color;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

/// Every lifecycle hook of the test components, as "<object>.<Type>.<Hook>".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

/// A stand-in asset; the loader counts how often it really loads.
struct TestSprite {
    std::string path;
    static inline int loads = 0;
};

enum class Mode { Idle = 0, Spin = 1, Boom = 5 };

/// A plain record used as a list element.
struct Piece {
    std::shared_ptr<TestSprite> sprite;
    int weight = 1;
    Vec2 offset;
    static void Reflect(engine::RecordType<Piece>& t) {
        t.Field("sprite", &Piece::sprite)
            .Field("weight", &Piece::weight)
            .Field("offset", &Piece::offset);
    }
};

/// A record loaded as a data asset from its own file.
struct LineRecord {
    float width = 0.1f;
    Color color;
    std::shared_ptr<TestSprite> texture;
    static void Reflect(engine::RecordType<LineRecord>& t) {
        t.Field("width", &LineRecord::width)
            .Field("color", &LineRecord::color)
            .Field("texture", &LineRecord::texture);
    }
};

}  // namespace restest

template <>
struct engine::AssetLoader<restest::TestSprite> {
    static std::shared_ptr<restest::TestSprite> Load(const std::string& path, std::string& error) {
        if (path.rfind("Missing/", 0) == 0) {
            error = "no such sprite";
            return nullptr;
        }
        ++restest::TestSprite::loads;
        return std::make_shared<restest::TestSprite>(restest::TestSprite{path});
    }
};

template <>
struct engine::AssetLoader<restest::LineRecord> : engine::JsonRecordLoader<restest::LineRecord> {};

template <>
struct engine::EnumNames<restest::Mode> {
    static const std::vector<std::pair<const char*, restest::Mode>>& Table() {
        static const std::vector<std::pair<const char*, restest::Mode>> table = {
            {"Idle", restest::Mode::Idle},
            {"Spin", restest::Mode::Spin},
            {"Boom", restest::Mode::Boom}};
        return table;
    }
};

namespace restest {

class Journaled : public engine::Component {
public:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* hook) {
        Journal().push_back(gameObject()->name() + "." +
                            std::string(engine::TypeRegistry::NameOf(*this)) + "." + hook);
    }
};

/// One private field of every supported kind.
class Mover : public Journaled {
public:
    static void Reflect(engine::ComponentType<Mover>& t) {
        t.Field("speed", &Mover::speed_)
            .Field("count", &Mover::count_)
            .Field("ratio", &Mover::ratio_)
            .Field("visible", &Mover::visible_)
            .Field("label", &Mover::label_)
            .Field("offset", &Mover::offset_)
            .Field("anchor", &Mover::anchor_)
            .Field("tint", &Mover::tint_)
            .Field("mode", &Mover::mode_)
            .Field("waypoints", &Mover::waypoints_)
            .Field("target", &Mover::target_)
            .Field("partner", &Mover::partner_)
            .Field("friends", &Mover::friends_)
            .Field("sprite", &Mover::sprite_)
            .Field("line", &Mover::line_)
            .Field("pieces", &Mover::pieces_);
    }
    void Awake() override {
        // What the rest of the tree looked like when this woke.
        partnerSpeedAtAwake = partner_ ? partner_->speed_ : -1.0f;
        targetAtAwake = target_ ? target_->name() : "";
        Journaled::Awake();
    }

    float speed() const { return speed_; }
    int count() const { return count_; }
    double ratio() const { return ratio_; }
    bool visible() const { return visible_; }
    const std::string& label() const { return label_; }
    Vec2 offset() const { return offset_; }
    Vec3 anchor() const { return anchor_; }
    Color tint() const { return tint_; }
    Mode mode() const { return mode_; }
    const std::vector<Vec2>& waypoints() const { return waypoints_; }
    const Ref<engine::GameObject>& target() const { return target_; }
    const Ref<Mover>& partner() const { return partner_; }
    const std::vector<Ref<Mover>>& friends() const { return friends_; }
    const std::shared_ptr<TestSprite>& sprite() const { return sprite_; }
    const std::shared_ptr<LineRecord>& line() const { return line_; }
    const std::vector<Piece>& pieces() const { return pieces_; }

    float partnerSpeedAtAwake = -2.0f;
    std::string targetAtAwake = "(not awake)";

private:
    float speed_ = 1.0f;
    int count_ = 0;
    double ratio_ = 0.0;
    bool visible_ = false;
    std::string label_;
    Vec2 offset_;
    Vec3 anchor_{0, 0, 7};
    Color tint_;
    Mode mode_ = Mode::Idle;
    std::vector<Vec2> waypoints_;
    Ref<engine::GameObject> target_;
    Ref<Mover> partner_;
    std::vector<Ref<Mover>> friends_;
    std::shared_ptr<TestSprite> sprite_;
    std::shared_ptr<LineRecord> line_;
    std::vector<Piece> pieces_;
};

/// Reuses Mover's fields and adds one.
class Spinner : public Mover {
public:
    static void Reflect(engine::ComponentType<Spinner>& t) {
        t.Inherit<Mover>().Field("turns", &Spinner::turns);
    }
    int turns = 0;
};

/// A custom setter that only fails when it runs (at Instantiate).
class Marker : public Journaled {
public:
    static void Reflect(engine::ComponentType<Marker>& t) {
        t.Field("note", &Marker::note)
            .Setter("checked", [](Marker& m, const nlohmann::json& v, engine::LoadContext&,
                                  std::string& error) {
                if (v == "bad") {
                    error = "the check failed";
                    return false;
                }
                m.checked = true;
                return true;
            });
    }
    std::string note;
    bool checked = false;
};

/// Registers the types above (once per process; later calls are no-ops).
inline void RegisterTestTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Mover>("Mover");
    registry.Register<Spinner>("Spinner");
    registry.Register<Marker>("Marker");
}

/// The repository's resources/ folder, found from this file's location so the
/// tests also run outside ctest.
inline std::filesystem::path TestResourceRoot() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
           "resources";
}

/// A fresh engine, registered test types and an empty journal.
class ResourcesTest : public engine::testing::EngineTest {
protected:
    ResourcesTest() {
        RegisterTestTypes();
        engine::ResourcePaths::AddRoot(TestResourceRoot());
        Journal().clear();
        TestSprite::loads = 0;
    }

    /// The first Mover of the object at `path` under `root` ("" for root).
    static Mover* MoverAt(engine::GameObject* root, const std::string& path) {
        if (path.empty()) return root->GetComponent<Mover>();
        engine::Transform* t = root->transform().Find(path);
        return t ? t->gameObject()->GetComponent<Mover>() : nullptr;
    }

    engine::log::Capture log;
};

}  // namespace restest
