// Shared test helpers: a fresh engine per test, and a recorder component
// that logs its lifecycle calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine::testing {

/// A scratch path in the temporary folder for the running test:
/// "inkway_<prefix>_<pid>_<suite>_<test>". The process id keeps runs of the
/// same test from different build trees on one machine apart.
std::filesystem::path ScratchPath(std::string_view prefix);

/// Fixture with a fresh engine on the virtual clock.
class EngineTest : public ::testing::Test {
protected:
    // Objects go before the derived fixture's members (journals, counters)
    // that their OnDestroy hooks may still touch.
    void TearDown() override { engine.scene().DestroyAll(); }

    Engine engine;
    Scene& scene() { return engine.scene(); }
    GameObject* Make(std::string name = "Object", Transform* parent = nullptr, bool active = true) {
        return scene().CreateObject(std::move(name), parent, active);
    }
};

/// Appends "<name>.<Hook>" to a shared journal for every lifecycle call.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    void Awake() override {
        Log("Awake");
        Call(onAwake);
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override {
        Log("Start");
        Call(onStart);
    }
    void Update() override {
        Log("Update");
        Call(onUpdate);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override {
        Log("OnDestroy");
        Call(onDestroy);
    }

    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;
    /// Set false to keep Update/LateUpdate out of the journal.
    bool logFrames = true;

private:
    void Log(const char* hook) {
        if (!logFrames &&
            (std::string_view(hook) == "Update" || std::string_view(hook) == "LateUpdate"))
            return;
        journal_->push_back(name_ + "." + hook);
    }
    void Call(const std::function<void(Recorder&)>& f) {
        if (f) f(*this);
    }
    std::vector<std::string>* journal_;
    std::string name_;
};

}  // namespace engine::testing
