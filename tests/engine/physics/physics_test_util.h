// Helpers for the physics tests: a fixture that builds bodies and shapes in
// one line, and a component that records the physics events it receives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "tests/support/test_support.h"

namespace engine::testing {

/// Appends "<name>.<Event>:<other object>" to a journal for each physics event.
class ContactLog : public Component {
public:
    ContactLog(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

    void OnCollisionEnter2D(const Collision2D& c) override {
        Log("CollisionEnter", c.gameObject());
        enters.push_back(c);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override { Log("CollisionExit", c.gameObject()); }
    void OnTriggerEnter2D(Collider2D& other) override {
        Log("TriggerEnter", other.gameObject());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit2D(Collider2D& other) override { Log("TriggerExit", other.gameObject()); }

    /// Every OnCollisionEnter2D payload, copied.
    std::vector<Collision2D> enters;
    std::function<void(const Collision2D&)> onCollisionEnter;
    std::function<void(Collider2D&)> onTriggerEnter;

private:
    void Log(const char* what, GameObject* other) {
        journal_->push_back(name_ + "." + what + ":" + (other ? other->name() : "?"));
    }
    std::vector<std::string>* journal_;
    std::string name_;
};

/// Engine fixture with physics helpers.
class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() { Physics2D::Of(engine); }

    Physics2D& physics() { return Physics2D::Of(engine); }

    /// An object at `position` with an optional Rigidbody2D of `type`.
    GameObject* MakeObject(std::string name, Vec2 position, std::optional<BodyType2D> type,
                           Transform* parent = nullptr) {
        GameObject* o = Make(std::move(name), parent);
        o->transform().SetPosition({position.x, position.y, 0.0f});
        if (type) o->AddComponent<Rigidbody2D>()->SetBodyType(*type);
        return o;
    }
    GameObject* MakeBox(std::string name, Vec2 position, Vec2 size,
                        std::optional<BodyType2D> type = std::nullopt, bool trigger = false,
                        Transform* parent = nullptr) {
        GameObject* o = MakeObject(std::move(name), position, type, parent);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return o;
    }
    GameObject* MakeBall(std::string name, Vec2 position, float radius,
                         std::optional<BodyType2D> type = BodyType2D::Dynamic,
                         bool trigger = false) {
        GameObject* o = MakeObject(std::move(name), position, type);
        auto* circle = o->AddComponent<CircleCollider2D>();
        circle->SetRadius(radius);
        circle->SetTrigger(trigger);
        return o;
    }
    /// Wide static ground with its top at y = 0.
    GameObject* MakeGround() { return MakeBox("Ground", {0.0f, -0.5f}, {20.0f, 1.0f}); }

    ContactLog* Listen(GameObject* o, std::string name = "") {
        return o->AddComponent<ContactLog>(&journal, name.empty() ? o->name() : std::move(name));
    }
    /// Runs frames until `done` or `maxFrames`; returns the frames run.
    int RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            engine.Frame();
            ++frames;
        }
        return frames;
    }
    /// Journal lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : journal)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    std::vector<std::string> journal;
};

}  // namespace engine::testing
