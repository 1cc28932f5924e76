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
// - Stability: the same week planned twice, the second time on the market
//   with small noise (sales times e^N(0, 0.1), 2 % of the competitors at a
//   new hour), with and without the first plan's targets.
// - The guard: four weeks of a drifting market (sales noise as above, a
//   tenth of the competitors relisted each week); the seller follows each
//   week's plan. For each guard, the own items' exposure over the weeks and
//   the moves per plan.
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

// The market a little later or a week on: sales vary, and `moved` of the
// competitors delist at a newly drawn hour.
Market Drift(std::mt19937& random, const Market& m, int setting, double moved) {
    Market next = m;
    std::normal_distribution<double> noise(0, 0.1);
    std::uniform_real_distribution<double> share(0, 1);
    const int crowdedHour = static_cast<int>(random() % 24);
    for (Item& c : next.competitors) {
        c.sales *= std::exp(noise(random));
        if (share(random) < moved)
            c.slot = DrawSlot(random, setting, crowdedHour);
    }
    return next;
}

constexpr int kShop = 20;
constexpr int kWeeks = 4;
const std::array<double, 4> kGuards = {1.0, 1.1, 1.25, 1.5};

// Own items delisting at `slots` (hour of the week from column 1) and minutes.
std::vector<dp::OwnItem> OwnAt(const std::vector<int>& slots, const std::vector<int>& minutes) {
    std::vector<dp::OwnItem> own;
    for (size_t i = 0; i < slots.size(); ++i) {
        dp::DateTime t = dp::AddDays(kMonday, slots[i] / kGridHours);
        t.hour = slots[i] % kGridHours;
        t.minute = minutes[i];
        own.emplace_back(std::to_string(100000000 + i), "", dp::TimeText(t, 1, 0));
    }
    return own;
}

// The rows whose advice differs between two plans of the same items.
int Changed(const dp::DelistPlan& a, const dp::DelistPlan& b) {
    int n = 0;
    for (size_t i = 0; i < a.rows.size(); ++i)
        n += a.rows[i].action != b.rows[i].action ||
                     dp::SuggestedText(a.rows[i]) != dp::SuggestedText(b.rows[i])
                 ? 1
                 : 0;
    return n;
}

int Moves(const dp::DelistPlan& plan) {
    return plan.summary.relist + plan.summary.placed;
}

struct Stability {
    double moves = 0;              // of the first plan
    double changedWithout = 0;     // targets changed, made again without the last targets
    double changedWith = 0;        // and with them
    double movedAgainWithout = 0;  // moves after relisting as advised, without
    double movedAgainWith = 0;     // and with the last targets
    int runs = 0;
};

void MeasureStability(std::mt19937& random, const Market& m, int setting, Stability& s) {
    std::vector<int> slots, minutes;
    for (int i = 0; i < kShop; ++i) {
        slots.push_back(static_cast<int>(random() % kGridSlots));
        minutes.push_back(static_cast<int>(random() % 60));
    }
    const std::vector<dp::OwnItem> own = OwnAt(slots, minutes);
    const dp::DelistPlan first = dp::MakeDelistPlan(own, Analyse(m), kMonday);
    const dp::SlotAnalysis again = Analyse(Drift(random, m, setting, 0.02));
    const dp::PlanTargets targets = dp::PlanTargetsOf(first);
    s.moves += Moves(first);
    s.changedWithout += Changed(first, dp::MakeDelistPlan(own, again, kMonday));
    s.changedWith += Changed(first, dp::MakeDelistPlan(own, again, kMonday, targets));
    // The seller relisted as advised: the items delist at their targets.
    for (int i = 0; i < kShop; ++i) {
        const dp::PlanRow& row = first.rows[static_cast<size_t>(i)];
        slots[static_cast<size_t>(i)] = SlotOf(row.column, row.hour);
        minutes[static_cast<size_t>(i)] = row.minute;
    }
    const std::vector<dp::OwnItem> relisted = OwnAt(slots, minutes);
    s.movedAgainWithout += Moves(dp::MakeDelistPlan(relisted, again, kMonday));
    s.movedAgainWith += Moves(dp::MakeDelistPlan(relisted, again, kMonday, targets));
    ++s.runs;
}

struct GuardRun {
    double exposure = 0;  // the own items' over the weeks
    int moves = 0;
};

// Four weeks of one market followed plan by plan with each guard.
std::array<GuardRun, kGuards.size()> MeasureGuards(std::mt19937& random, const Market& m,
                                                   int setting) {
    std::vector<Market> weeks = {Drift(random, m, setting, 0.1)};
    while (weeks.size() < kWeeks)
        weeks.push_back(Drift(random, weeks.back(), setting, 0.1));
    std::vector<dp::SlotAnalysis> grids;
    for (const Market& w : weeks)
        grids.push_back(Analyse(w));
    std::vector<int> start, startMinutes;
    for (int i = 0; i < kShop; ++i) {
        start.push_back(static_cast<int>(random() % kGridSlots));
        startMinutes.push_back(static_cast<int>(random() % 60));
    }
    const double sales = MedianSales(m);
    std::array<GuardRun, kGuards.size()> result{};
    for (size_t g = 0; g < kGuards.size(); ++g) {
        std::vector<int> slots = start, minutes = startMinutes;
        dp::PlanTargets last;
        for (size_t w = 0; w < weeks.size(); ++w) {
            const dp::DelistPlan plan =
                dp::MakeDelistPlan(OwnAt(slots, minutes), grids[w], kMonday, last, kGuards[g]);
            result[g].moves += Moves(plan);
            std::vector<Item> ours;
            for (int i = 0; i < kShop; ++i) {
                const dp::PlanRow& row = plan.rows[static_cast<size_t>(i)];
                slots[static_cast<size_t>(i)] = SlotOf(row.column, row.hour);
                minutes[static_cast<size_t>(i)] = row.minute;
                ours.push_back({sales, slots[static_cast<size_t>(i)]});
            }
            const std::vector<double> e = Exposure(weeks[w], ours);
            result[g].exposure += std::accumulate(e.begin(), e.end(), 0.0);
            last = dp::PlanTargetsOf(plan);
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int draws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::mt19937 random(20261214);
    // Its own draws, so the figures above stay those of the same markets.
    std::mt19937 more(20261215);
    std::vector<double> pickVsRandom, ruleVsRandom, bestVsRandom, pickVsBest;
    std::array<std::vector<double>, 3> planGain;
    const std::array<int, 3> shopSizes = {5, 20, 60};
    int pickBeatsRule = 0, runs = 0;
    Stability stability;
    std::array<double, kGuards.size()> guardExposure{};
    std::array<int, kGuards.size()> guardMoves{};
    std::array<std::vector<double>, kGuards.size()> guardVsFirst;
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
            MeasureStability(more, m, setting, stability);
            const auto guards = MeasureGuards(more, m, setting);
            for (size_t g = 0; g < kGuards.size(); ++g) {
                guardExposure[g] += guards[g].exposure;
                guardMoves[g] += guards[g].moves;
                guardVsFirst[g].push_back(guards[g].exposure / guards[0].exposure);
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
    const double n = std::max(1, stability.runs);
    std::printf("the same week planned twice, %d items with known times (mean per plan):\n", kShop);
    std::printf("  moves of the first plan                      %.2f\n", stability.moves / n);
    std::printf("  targets changed, without / with last targets %.2f / %.2f\n",
                stability.changedWithout / n, stability.changedWith / n);
    std::printf("  relisted as advised, moved again             %.2f / %.2f\n",
                stability.movedAgainWithout / n, stability.movedAgainWith / n);
    std::printf("the guard over %d weeks of a drifting market, %d items:\n", kWeeks, kShop);
    std::printf("  guard  moves per plan  exposure (of 1.0: total, median)\n");
    for (size_t g = 0; g < kGuards.size(); ++g)
        std::printf("  %.2f   %5.2f           %.4f  %.4f\n", kGuards[g],
                    guardMoves[g] / (n * kWeeks), guardExposure[g] / guardExposure[0],
                    Median(guardVsFirst[g]));
    return 0;
}
