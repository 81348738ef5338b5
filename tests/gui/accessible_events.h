#pragma once

#include "gui/accessibility.h"
#include "tests/gui/gui_fixture.h"

// Two-player quorl whose board events go to Watcher during each test, Told (what Watcher
// keeps) emptied first.
template <TAccessibleEventWatcher Watcher, auto& Told>
class AccessibleEventsTest : public TwoPlayerQuorlTest {
  protected:
    void SetUp() override {
        TwoPlayerQuorlTest::SetUp();
        WatchAccessibleEvents(Watcher);
        Told.clear();
    }
    void TearDown() override {
        WatchAccessibleEvents(nullptr);
        TwoPlayerQuorlTest::TearDown();
    }
};
