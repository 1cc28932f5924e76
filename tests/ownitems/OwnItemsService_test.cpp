// The own items' lookups on the simulated marketplace, without a window: what
// the listener hears and how a run ends.
#include "ownitems/OwnItemsService.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

#include "sim/SimMarketplace.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using sim::Endpoint;
using sim::Fault;

// Gathers what a run reports. Looked-up ids and the end notice share one mutex, and WaitForEnd
// blocks until LookupsEnded has stored an end.
class Recorder final : public OwnItemsListener {
  public:
    // The lock guards against calls from the service's own thread. A set keeps an id heard twice
    // as one.
    void ItemLookedUp(const std::string& itemId, const std::string&) override {
        std::lock_guard lock(m_mutex);
        lookedUp.insert(itemId);
    }
    void LookupsEnded(const OwnLookupsEnd& end) override {
        {
            std::lock_guard lock(m_mutex);
            m_end = end;
        }
        // Notified after the lock is released. m_end is already set, so the waiting predicate sees
        // it.
        m_ended.notify_all();
    }
    OwnLookupsEnd WaitForEnd() {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [&] { return m_end.has_value(); });
        // Moving the end out and resetting it makes the next WaitForEnd wait for the next run, not
        // return this one again.
        OwnLookupsEnd end = std::move(*m_end);
        m_end.reset();
        return end;
    }
    std::set<std::string> TakeLookedUp() {
        std::lock_guard lock(m_mutex);
        // Hands over the ids and leaves the set empty, so a second run's check sees only its own
        // lookups.
        return std::exchange(lookedUp, {});
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<OwnLookupsEnd> m_end;
    std::set<std::string> lookedUp;
};

class OwnItemsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        // Every host points at the simulator, so each lookup of the service reaches it.
        endpoints.searchHost = endpoints.serviceAHost = endpoints.serviceBHost = sim.BaseUrl();
        service = std::make_unique<OwnItemsService>(endpoints, cookie);
        // The listener is set before any Start, so no report of a run goes unheard.
        service->SetListener(&recorder);
    }
    void TearDown() override {
        // The service is destroyed before the simulator stops, the reverse of the order SetUp
        // built them in.
        service.reset();
        sim.Stop();
    }
    // Refuses the item on all three sources, so its lookup ends with a failure text rather than a
    // time.
    void FailEverySource(const std::string& itemId) {
        for (Endpoint endpoint : {Endpoint::ServiceA, Endpoint::ServiceB, Endpoint::ItemPage})
            sim.SetItemFault(itemId, endpoint, Fault::Refuse);
    }

    sim::SimMarketplace sim;
    Endpoints endpoints;
    LoginCookie cookie{""};
    Recorder recorder;
    std::unique_ptr<OwnItemsService> service;
};

TEST_F(OwnItemsServiceTest, ARunEndsWithTheTallyAndASecondAsksOnlyTheItemsWithoutATime) {
    const std::vector<OwnItem> items = {
        {"620000000001", "", ""}, {"620000000002", "连衣裙", ""}, {"620000000003", "", ""}};
    FailEverySource("620000000003");
    ASSERT_TRUE(service->Start(items, LookUpWhich::WithoutTime));
    OwnLookupsEnd end = recorder.WaitForEnd();
    EXPECT_EQ(recorder.TakeLookedUp().size(), 3u);
    EXPECT_EQ(end.asked, 3);
    EXPECT_FALSE(end.stopped);
    EXPECT_FALSE(end.itemPagesBlocked);
    // Tally fields as traced from the tally test: 3 items, 2 with a time, 1 failure, 0 other.
    EXPECT_EQ(end.tally, (OwnItemTally{3, 2, 1, 0}));
    EXPECT_EQ(end.FoundTimes(), 2);
    ASSERT_EQ(end.items.size(), 3u);
    EXPECT_EQ(end.items[1].title, "连衣裙");
    EXPECT_EQ(OwnLookupsEndText(end), "查询结束：3件宝贝中2件有下架时间。");

    // The run's work is done before its end is told.
    EXPECT_FALSE(service->Running());
    sim.ClearFaults();
    // Faults cleared and the first run's items passed back: only the third still lacks a time, so
    // it alone is asked.
    ASSERT_TRUE(service->Start(end.items, LookUpWhich::WithoutTime));
    end = recorder.WaitForEnd();
    EXPECT_EQ(recorder.TakeLookedUp(), (std::set<std::string>{"620000000003"}));
    EXPECT_EQ(end.asked, 1);
    EXPECT_EQ(end.tally, (OwnItemTally{3, 3, 0, 0}));
    EXPECT_EQ(OwnLookupsEndText(end),
              "查询结束：3件宝贝中3件有下架时间。这次查询了没有下架时间或下架时间已过期的1件。");
    // Nothing left without a time: nothing to start.
    EXPECT_FALSE(service->Start(end.items, LookUpWhich::WithoutTime));
}

TEST_F(OwnItemsServiceTest, ARunThatFindsNothingSaysSo) {
    const std::vector<OwnItem> items = {{"620000000001", "", ""}, {"620000000002", "", ""}};
    for (const OwnItem& item : items)
        FailEverySource(item.itemId);
    // LookUpWhich::All asks both items; both are refused everywhere, giving 2 failures and no
    // time.
    ASSERT_TRUE(service->Start(items, LookUpWhich::All));
    const OwnLookupsEnd end = recorder.WaitForEnd();
    EXPECT_EQ(end.tally, (OwnItemTally{2, 0, 2, 0}));
    const std::string text = OwnLookupsEndText(end);
    EXPECT_EQ(text, "查询结束：2件宝贝中0件有下架时间。这次查询的2件一个下架时间也没有查到。");
}

}  // namespace
}  // namespace dp::tests
