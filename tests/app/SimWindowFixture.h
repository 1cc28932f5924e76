/*
 * Starts the simulated marketplace before each test and points all four hosts of the window at its
 * single base URL. Teardown closes the window first and stops the simulator after.
 */
#pragma once
// The real window on the simulated marketplace.
#include "WindowFixture.h"
#include "sim/SimMarketplace.h"

namespace dp::tests {

class SimWindowFixture : public WindowFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        Endpoints urls;
        urls.searchHost = sim.BaseUrl();
        urls.serviceAHost = sim.BaseUrl();
        urls.serviceBHost = sim.BaseUrl();
        urls.versionHost = sim.BaseUrl();
        MakeWindow(urls);
    }
    void TearDown() override {
        CloseWindow();
        sim.Stop();
    }

    bool WaitForFlag(const char* caption, int timeoutMs = 60000) {
        // Polls until the window's flag caption equals the given text. Returns false once the
        // timeout passes, which is 60 seconds by default.
        return QTest::qWaitFor([&] { return window->FlagCaption() == U(caption); }, timeoutMs);
    }

    sim::SimMarketplace sim;
};

}  // namespace dp::tests
