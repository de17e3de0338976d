// The screens scene with the game's store ("UI/Store") under its canvas and
// wired into UIController: two tabs (characters, lines), each with a coin
// page of six cells, a video page of three and an Included page of three,
// and the price table 100, 150, 250, 400, 600, 900, 1200.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/page_scroll.h"
#include "game/ui/item_skin.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_page.h"
#include "game/ui/store_popup.h"
#include "tests/game/ui/screens_fixture.h"

namespace storetest {

using screenstest::Frames;

class StoreTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ui->coinGroup = engine::Ref<engine::GameObject>(Make("CoinGroup"));
        popup = AddScreen<StorePopup>("UI/Store");
        ASSERT_NE(popup, nullptr);
        ui->storePopup = engine::Ref<StorePopup>(popup);
        store = popup->storeController.get();
        ASSERT_NE(store, nullptr);
        store->SeedRandom(7);
        engine.Frame();  // the store starts
        engine.Frame();  // delayed defaults, if any
    }

    StorePage& Characters() const { return *store->listTab[0]->storePage; }
    StorePage& Lines() const { return *store->listTab[1]->storePage; }
    /// Cell `index` of a store page (pages in order).
    ItemSkin& Cell(StorePage& page, int index) const { return *page.listItemSkin[index]; }
    void RunSeconds(float seconds) {
        for (int i = 0; i < Frames(seconds); ++i) engine.Frame();
    }
    /// The preference store behind the game (what a restart would read).
    engine::PreferenceStore& Saved() const { return *LevelPlayTest::store; }
    bool Shown(const engine::Ref<engine::GameObject>& object) const {
        return object && object->activeSelf();
    }

    StorePopup* popup = nullptr;
    StoreController* store = nullptr;
};

}  // namespace storetest
