// The analysis export against the rule, worked out again here from the
// export's own columns alone: "得分" from the sums in "付款数/收货数", "推荐"
// from those scores. Collections from the simulated marketplace and made-up
// tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>

#include "analysis/SlotAnalysis.h"
#include "listops/GridExport.h"
#include "support/SimSession.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

struct ExportedCell {
    int count = 0;
    double sum = 0;
    std::string score;
    std::string pick;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        out.push_back(field);
    if (!line.empty() && line.back() == ',')
        out.emplace_back();
    return out;
}

// The 168 cells of an export, column 1 hour 0 first.
std::vector<ExportedCell> ReadExport(const std::string& content) {
    std::vector<ExportedCell> cells;
    size_t start = content.find("\r\n") + 2;
    for (size_t at; (at = content.find("\r\n", start)) != std::string::npos; start = at + 2) {
        const std::vector<std::string> f = Fields(content.substr(start, at - start));
        // 我的 counts the seller's own items (none here); 下次 dates the picks.
        EXPECT_EQ(f.size(), 9u);
        if (f.size() != 9)
            return {};
        EXPECT_EQ(f[7], "0");
        EXPECT_EQ(f[8].empty(), f[6].empty());
        const int hour = static_cast<int>(cells.size() % 24);
        EXPECT_EQ(f[2], std::to_string(hour) + "-" + std::to_string(hour + 1));
        cells.push_back({std::stoi(f[3]), f[4].empty() ? 0.0 : std::stod(f[4]), f[5], f[6]});
    }
    EXPECT_EQ(cells.size(), 168u);
    return cells;
}

// The rule written out plainly: per cell the buyers of its hour and the two
// before, against the share of the week's payments that delists in those
// three hours of the week; then one pick at a time, the best cell of a day
// that has fewer picks than the round allows, a near tie going to the earlier
// cell.
struct Worked {
    std::array<double, 168> score{};
    std::array<int, 168> rank{};  // 0: not picked
};

Worked WorkOut(const std::vector<ExportedCell>& cells, const ActivityProfile& p, int k) {
    Worked w;
    double total = 0;
    int items = 0;
    for (const ExportedCell& c : cells) {
        total += c.sum;
        items += c.count;
    }
    for (int i = 0; i < 168; ++i) {
        const int h = i % 24;
        double paid = 0;
        for (int back = 0; back < 3; ++back)
            paid += cells[(i - back + 168) % 168].sum;
        const double buyers = p[(h + 22) % 24] + p[(h + 23) % 24] + p[h];
        w.score[i] = buyers / 7 / ((total > 0 ? paid / total : 0) + 3.0 / 168);
    }
    if (items == 0)
        return w;
    double largest = 0;
    for (double s : w.score)
        largest = std::max(largest, s);
    const double near = 1e-9 * largest;
    std::array<int, 7> perDay{};
    int picked = 0;
    for (int round = 1; round <= 24 && picked < k; ++round) {
        while (picked < k) {
            int best = -1;
            for (int i = 0; i < 168; ++i) {
                if (w.rank[i] || p[i % 24] < 1.0 / 48 || perDay[i / 24] >= round)
                    continue;
                if (best < 0 || w.score[i] > w.score[best] + near)
                    best = i;
            }
            if (best < 0)
                break;
            ++perDay[best / 24];
            w.rank[best] = ++picked;
        }
    }
    return w;
}

void ExpectTheRule(const std::vector<AnalysisRow>& rows, const DateTime& today,
                   const AnalysisOptions& options) {
    const std::string content = GridCsvContent(AnalyseSlots(rows, today, options));
    const std::vector<ExportedCell> cells = ReadExport(content);
    ASSERT_EQ(cells.size(), 168u);
    const Worked w = WorkOut(cells, options.profile, options.picks);
    int picks = 0;
    for (int i = 0; i < 168; ++i) {
        SCOPED_TRACE(testing::Message() << "column " << i / 24 + 1 << " hour " << i % 24);
        const std::string& score = cells[i].score;
        ASSERT_EQ(score.size() - score.find('.'), 5u) << score;
        EXPECT_NEAR(TextToNumber(score), w.score[i], 0.00005 + 1e-12);
        EXPECT_EQ(cells[i].pick, w.rank[i] ? std::to_string(w.rank[i]) : "");
        picks += w.rank[i] ? 1 : 0;
    }
    int items = 0;
    for (const ExportedCell& c : cells)
        items += c.count;
    EXPECT_EQ(picks, items > 0 ? options.picks : 0);
}

AnalysisOptions WithPicks(int k, const ActivityProfile& profile = DefaultActivityProfile()) {
    AnalysisOptions options;
    options.picks = k;
    options.profile = profile;
    return options;
}

ActivityProfile LateShoppers() {
    std::array<double, 24> figures{};
    for (int h = 0; h < 24; ++h)
        figures[h] = h >= 19 || h <= 1 ? 6 : (h >= 3 && h <= 8 ? 0.2 : 3);
    ActivityProfile p{};
    EXPECT_TRUE(NormaliseProfile(figures, p));
    return p;
}

TEST(GridExportRule, CollectionsFromTheMarketplace) {
    // Saturday 12 December 2026, 14:30 in marketplace time.
    const DateTime now = MakeDateTime(2026, 12, 12, 14, 30);
    ScopedClockOverride clock([&] {
        return std::chrono::system_clock::time_point(
            std::chrono::seconds(UnixSecondsFromMarketTime(now)));
    });
    SimSession s;
    s.window->SetChoices(1, 1, 3);
    // Two keywords accumulated, the second by sales.
    for (const char* keyword : {"男装", "连衣裙"}) {
        s.window->SetKeyword(keyword);
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        s.window->SetChoices(1, 2, 2);
        const std::vector<AnalysisRow> rows = AnalysisRowsOf(s.table);
        ASSERT_FALSE(rows.empty());
        for (int k : {1, 3, 7, 20}) {
            SCOPED_TRACE(testing::Message() << keyword << " k " << k);
            ExpectTheRule(rows, now, WithPicks(k));
        }
        ExpectTheRule(rows, now, WithPicks(5, LateShoppers()));
    }
}

// Made-up collections: delisting times drawn over the week, evenly or
// crowded at the evening peak, with heavy-tailed payments.
std::vector<AnalysisRow> Drawn(unsigned seed, int items, bool crowdedEvening) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> day(0, 7);
    std::uniform_int_distribution<int> anyHour(0, 23);
    std::uniform_int_distribution<int> evening(19, 23);
    std::uniform_int_distribution<int> minute(0, 59);
    std::lognormal_distribution<double> paid(3.0, 1.8);
    std::bernoulli_distribution atTheEvening(0.7);
    std::vector<AnalysisRow> rows;
    for (int i = 0; i < items; ++i) {
        const int hour = crowdedEvening && atTheEvening(random) ? evening(random) : anyHour(random);
        AnalysisRow row;
        row.itemId = std::to_string(seed * 1000 + static_cast<unsigned>(i));
        row.payments = std::floor(paid(random));
        row.delisting = MakeDateTime(2025, 12, 16 + day(random), hour, minute(random));
        rows.push_back(row);
    }
    return rows;
}

TEST(GridExportRule, MadeUpCollections) {
    const DateTime today = MakeDateTime(2025, 12, 16, 9, 0);
    std::vector<AnalysisRow> unpaid = Drawn(7, 20, false);
    for (AnalysisRow& row : unpaid)
        row.payments = 0;
    const struct {
        const char* name;
        std::vector<AnalysisRow> rows;
    } cases[] = {
        {"Even", Drawn(1, 136, false)},
        {"CrowdedEvening", Drawn(2, 136, true)},
        {"ManyCrowded", Drawn(3, 600, true)},
        {"OneItem", Drawn(4, 1, false)},
        {"NoItem", {}},
        {"Unpaid", unpaid},
    };
    for (const auto& c : cases) {
        for (int k : {1, 3, 20}) {
            SCOPED_TRACE(testing::Message() << c.name << " k " << k);
            ExpectTheRule(c.rows, today, WithPicks(k));
            ExpectTheRule(c.rows, today, WithPicks(k, LateShoppers()));
        }
    }
}

}  // namespace
}  // namespace dp::tests
