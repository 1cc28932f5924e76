// week_simulation: a simulated week of the marketplace, to measure how well
// the grid's score chooses a delisting hour and how much the own items'
// plan gains, without using the score to judge itself.
//
// The model (its assumptions; none of them is the score's formula):
// - The week has 168 hours. Buyers arrive by the default hour profile, the
//   same every day; each buyer looks at one search page of kPageSize items.
// - A setting is a keyword's market: kCompetitors items with heavy-tailed
//   sales (Pareto, alpha 1.2) and delisting times drawn in one of seven ways,
//   from uniform to crowded at the evening peak or at one random hour.
// - The search page at hour t ranks items by sales times a boost that an
//   item gets in the `boostHours` before it delists (1 to 24 hours, drawn per
//   setting); attention falls with the position as 1 / position.
// - An item's exposure is the attention it gets over the week, summed over
//   the buyers of each hour. A new item sells like the median competitor.
// Run: build/bin/week_simulation [draws]   (default 20 draws per setting)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "analysis/TimeText.h"
#include "plan/DelistPlan.h"

namespace {

using dp::kGridHours;
using dp::kGridSlots;

constexpr int kCompetitors = 136;
constexpr int kPageSize = 44;
constexpr int kSettings = 7;
const dp::DateTime kMonday = dp::MakeDateTime(2026, 12, 14, 0, 0, 0);

struct Item {
    double sales = 0;
    int slot = 0;  // delisting hour of the week, 0 .. 167 from column 1 hour 0
};

struct Market {
    std::vector<Item> competitors;
    double boost = 1;
    int boostHours = 1;
};

double Pareto(std::mt19937& random) {
    const double u = std::uniform_real_distribution<double>(1e-9, 1.0)(random);
    return 10.0 / std::pow(u, 1.0 / 1.2);
}

int DrawSlot(std::mt19937& random, int setting, int crowdedHour) {
    std::uniform_int_distribution<int> day(0, 6), hour(0, 23);
    const double crowd = std::uniform_real_distribution<double>(0, 1)(random);
    int h = hour(random);
    switch (setting) {
        case 0:  // uniform
            break;
        case 1:  // a third at the evening peak, 19:00 - 23:00
            if (crowd < 0.33)
                h = 19 + static_cast<int>(random() % 5);
            break;
        case 2:  // two thirds at the evening peak
            if (crowd < 0.66)
                h = 19 + static_cast<int>(random() % 5);
            break;
        case 3:  // half at 21:00, the common advice
            if (crowd < 0.5)
                h = 21;
            break;
        case 4:  // half at one hour of the day
            if (crowd < 0.5)
                h = crowdedHour;
            break;
        case 5:  // by the buyers: more where more buy
            h = static_cast<int>(std::discrete_distribution<int>(
                dp::DefaultActivityProfile().begin(), dp::DefaultActivityProfile().end())(random));
            break;
        default:  // daytime only, 9:00 - 17:00
            h = 9 + static_cast<int>(random() % 9);
    }
    return day(random) * kGridHours + h;
}

Market DrawMarket(std::mt19937& random, int setting) {
    Market m;
    const int crowdedHour = static_cast<int>(random() % 24);
    for (int i = 0; i < kCompetitors; ++i)
        m.competitors.push_back({Pareto(random), DrawSlot(random, setting, crowdedHour)});
    m.boostHours = std::uniform_int_distribution<int>(1, 24)(random);
    m.boost = std::uniform_real_distribution<double>(3, 30)(random);
    return m;
}

double MedianSales(const Market& m) {
    std::vector<double> s;
    for (const Item& i : m.competitors)
        s.push_back(i.sales);
    std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
    return s[s.size() / 2];
}

// Hours from t until the item delists, 0 in its own hour.
int HoursUntil(int t, int slot) {
    return ((slot - t) % kGridSlots + kGridSlots) % kGridSlots;
}

double Weight(const Item& item, int t, const Market& m) {
    return item.sales * (HoursUntil(t, item.slot) < m.boostHours ? m.boost : 1.0);
}

// The exposure of each of `ours` among the competitors and each other.
std::vector<double> Exposure(const Market& m, const std::vector<Item>& ours) {
    const dp::ActivityProfile& p = dp::DefaultActivityProfile();
    std::vector<double> exposure(ours.size(), 0);
    std::vector<double> weights(m.competitors.size() + ours.size());
    for (int t = 0; t < kGridSlots; ++t) {
        size_t k = 0;
        for (const Item& c : m.competitors)
            weights[k++] = Weight(c, t, m);
        for (const Item& o : ours)
            weights[k++] = Weight(o, t, m);
        const double buyers = p[static_cast<size_t>(t % kGridHours)];
        for (size_t i = 0; i < ours.size(); ++i) {
            const double w = weights[m.competitors.size() + i];
            // Ties share the better position.
            int above = 0;
            for (size_t j = 0; j < weights.size(); ++j)
                above += weights[j] > w ? 1 : 0;
            if (above < kPageSize)
                exposure[i] += buyers / (above + 1);
        }
    }
    return exposure;
}

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The competitors as the grid reads them, delisting in the week from Monday.
dp::SlotAnalysis Analyse(const Market& m) {
    std::vector<dp::AnalysisRow> rows;
    int id = 0;
    for (const Item& c : m.competitors) {
        dp::AnalysisRow row;
        row.itemId = std::to_string(900000000 + id++);
        row.payments = std::round(c.sales);
        row.delisting = dp::AddDays(kMonday, c.slot / kGridHours);
        row.delisting.hour = c.slot % kGridHours;
        row.delisting.minute = 10;
        rows.push_back(row);
    }
    return dp::AnalyseSlots(rows, kMonday);
}

int SlotOf(int column, int hour) {
    return (column - 1) * kGridHours + hour;
}

}  // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::mt19937 random(20261214);
    std::vector<double> pickVsRandom, ruleVsRandom, bestVsRandom, pickVsBest;
    std::array<std::vector<double>, 3> planGain;
    const std::array<int, 3> shopSizes = {5, 20, 60};
    int pickBeatsRule = 0, runs = 0;
    for (int setting = 0; setting < kSettings; ++setting) {
        for (int draw = 0; draw < draws; ++draw) {
            const Market m = DrawMarket(random, setting);
            const double sales = MedianSales(m);
            const dp::SlotAnalysis grid = Analyse(m);
            // The exposure of one new item in every eligible cell.
            std::vector<double> eligible;
            double best = 0;
            double atRule = 0;
            double atPick = 0;
            for (int column = 1; column <= 7; ++column) {
                for (int hour = 0; hour < kGridHours; ++hour) {
                    if (!dp::HourEligible(grid.profile, hour))
                        continue;
                    const double e = Exposure(m, {{sales, SlotOf(column, hour)}})[0];
                    eligible.push_back(e);
                    best = std::max(best, e);
                    if (hour == 21)
                        atRule += e / 7;
                    if (column == grid.picks[0].column && hour == grid.picks[0].hour)
                        atPick = e;
                }
            }
            const double atRandom = Mean(eligible);
            pickVsRandom.push_back(atPick / atRandom);
            ruleVsRandom.push_back(atRule / atRandom);
            bestVsRandom.push_back(best / atRandom);
            pickVsBest.push_back(atPick / best);
            pickBeatsRule += atPick > atRule ? 1 : 0;
            ++runs;
            // The shop's items placed by the plan (their times unknown)
            // against the same number spread evenly over the week.
            for (size_t s = 0; s < shopSizes.size(); ++s) {
                const int n = shopSizes[s];
                std::vector<dp::OwnItem> own;
                for (int i = 0; i < n; ++i)
                    own.emplace_back(std::to_string(100000000 + i));
                const dp::DelistPlan plan = dp::MakeDelistPlan(own, grid, kMonday);
                std::vector<Item> planned, even;
                const int offset = static_cast<int>(random() % kGridSlots);
                for (int i = 0; i < n; ++i) {
                    const dp::PlanRow& row = plan.rows[static_cast<size_t>(i)];
                    planned.push_back({sales, SlotOf(row.column, row.hour)});
                    even.push_back({sales, (offset + i * kGridSlots / n) % kGridSlots});
                }
                const std::vector<double> a = Exposure(m, planned);
                const std::vector<double> b = Exposure(m, even);
                planGain[s].push_back(std::accumulate(a.begin(), a.end(), 0.0) /
                                      std::accumulate(b.begin(), b.end(), 0.0));
            }
        }
    }
    std::printf("week_simulation: %d settings x %d draws, %d competitors, page of %d\n", kSettings,
                draws, kCompetitors, kPageSize);
    std::printf("exposure against a random eligible cell (median over the runs):\n");
    std::printf("  best cell of each run     %.2fx\n", Median(bestVsRandom));
    std::printf("  the score's top pick      %.2fx  (%.2f of the best cell)\n",
                Median(pickVsRandom), Median(pickVsBest));
    std::printf("  delist at 21:00           %.2fx\n", Median(ruleVsRandom));
    std::printf("  top pick beats 21:00 in   %.0f %% of the runs\n",
                100.0 * pickBeatsRule / std::max(1, runs));
    std::printf("the plan's items against the same number spread evenly (median):\n");
    for (size_t s = 0; s < shopSizes.size(); ++s)
        std::printf("  %2d items                  %.2fx\n", shopSizes[s], Median(planGain[s]));
    return 0;
}
