/*
 * Turns the item table's rows into a week of hourly delisting cells and a ranked list of delisting
 * hours. AnalyseSlots takes rows from AnalysisRowsOf and sets own items aside. When once-only
 * counting is on, it keeps one row per item id, then places the rest with PlaceOfDelisting and
 * sums their payments per cell. ScoreSlots weighs each cell's three-hour window of competition
 * against the buyers' activity, and PickSlots spreads the best scores over the days. The remaining
 * functions read a finished SlotAnalysis to build the page's labels, tooltips, reasons and
 * concentration line, taking column 1..7 and hour 0..23 as given.
 */
#include "analysis/SlotAnalysis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <unordered_set>

#include "analysis/SlotGrid.h"
#include "analysis/TimeText.h"
#include "text/Number.h"

namespace dp {

namespace {

int SlotIndex(int column, int hour) {
    // Week order: column 1 hour 0 is slot 0 and column 7 hour 23 is slot 167.
    return (column - 1) * kGridHours + hour;
}

bool HasTime(const DateTime& t) {
    return !(t == EarliestDateTime());
}

std::string Percent(double share) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", share * 100.0);
    return buffer;
}

// "0.4%"; small shares keep two decimals ("0.04%") so they do not read as 0.
std::string SharePercent(double share) {
    const double percent = share * 100.0;
    // Zero, negative and NaN shares all read as 0%.
    if (!(percent > 0))
        return "0%";
    // Below 0.005, two decimals would print 0.00%.
    if (percent < 0.005)
        return "不到0.01%";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, percent < 0.1 ? "%.2f%%" : "%.1f%%", percent);
    return buffer;
}

// "3", "1.5": one decimal below 10, none when it is 0.
std::string Times(double times) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", times);
    std::string text = buffer;
    // From 9.95 on, one decimal would print 10.0 or more, so the decimal goes; 2.0 becomes 2,
    // while 1.5 stays 1.5.
    if (times >= 9.95 || text.ends_with(".0"))
        std::snprintf(buffer, sizeof buffer, "%.0f", times);
    return buffer;
}

}  // namespace

AnalysisRow AnalysisRowOf(const ItemRow& cells, uint64_t press, RowId id) {
    AnalysisRow row;
    row.id = id;
    row.press = press;
    row.itemId = cells[kColItemId];
    row.payments = PaymentCount(cells[kColCount]);
    row.delisting = TextToDateTime(cells[kColDelist]);
    return row;
}

std::vector<AnalysisRow> AnalysisRowsOf(const ItemTable& table) {
    std::vector<AnalysisRow> rows;
    rows.reserve(static_cast<size_t>(table.RowCount()));
    // The texts are read in place, without copies: converting them costs
    // less than copying them out.
    table.ReadRows([&](RowId id, const ItemRow& cells, const RowOrigin& origin) {
        rows.push_back(AnalysisRowOf(cells, origin.press, id));
    });
    return rows;
}

SlotPlace PlaceOfDelisting(const DateTime& delisting, const DateTime& day0) {
    // Whole days between the two dates, from the serial seconds (never negative).
    constexpr int64_t kDay = 86400;
    const int64_t serial = ToSerialSeconds(delisting);
    // Each serial is cut to whole days before subtracting, so 23:59 today and 00:01 tomorrow are
    // one day apart.
    const int64_t days = serial / kDay - ToSerialSeconds(day0) / kDay;
    const int hour = static_cast<int>(serial % kDay / 3600);
    // Column 1 then holds both today's and next week's same hour; without this, day 7 would fall
    // outside the grid.
    if (days == 7)
        return {1, hour};  // exactly a week ahead lies on today's weekday
    if (days < 0 || days > 7)
        return {};
    return {static_cast<int>(days) + 1, hour};
}

const ActivityProfile& DefaultActivityProfile() {
    // Fitted to published figures; see docs/analysis.md.
    static const ActivityProfile profile = {0.026, 0.013, 0.007, 0.004, 0.003, 0.004, 0.010, 0.024,
                                            0.040, 0.053, 0.061, 0.059, 0.055, 0.059, 0.058, 0.059,
                                            0.059, 0.053, 0.043, 0.055, 0.066, 0.073, 0.067, 0.049};
    return profile;
}

bool NormaliseProfile(const std::array<double, kGridHours>& figures, ActivityProfile& out) {
    double total = 0;
    for (double f : figures) {
        // Any negative or non-finite figure rejects the whole profile before out is touched, so
        // out keeps its old values on false.
        if (!std::isfinite(f) || f < 0)
            return false;
        total += f;
    }
    // A sum of large finite figures can overflow to infinity, which is rejected too, and all zeros
    // give total 0; e.g. 24 figures of 1 become 1/24 each.
    if (!(total > 0) || !std::isfinite(total))
        return false;
    for (int h = 0; h < kGridHours; ++h)
        out[h] = figures[h] / total;
    return true;
}

bool HourEligible(const ActivityProfile& profile, int hour) {
    // 1/48 is half of an even hour's 1/24; a share exactly at it stays eligible, and hours outside
    // 0..23 never are.
    return hour >= 0 && hour < kGridHours && !(profile[hour] < 1.0 / 48.0);
}

double WindowActivity(const ActivityProfile& profile, int hour) {
    // Wraps within one profile: hour 1 sums hours 23, 0 and 1.
    return profile[(hour + kGridHours - 2) % kGridHours] +
           profile[(hour + kGridHours - 1) % kGridHours] + profile[hour];
}

void ScoreSlots(const SlotWeek<double>& sums, const ActivityProfile& profile,
                SlotWeek<double>& competition, SlotWeek<double>& score) {
    std::array<double, kGridSlots> share{};
    double total = 0;
    for (const auto& day : sums)
        for (double s : day)
            total += s;
    // With nothing paid, every share stays 0, so each score becomes the activity term alone.
    if (total > 0) {
        for (int j = 1; j <= kGridDays; ++j)
            for (int h = 0; h < kGridHours; ++h)
                share[SlotIndex(j, h)] = sums[j - 1][h] / total;
    }
    // An item is pushed up in the hours before it delists, and then only the
    // competitors that delist before it stand ahead of it: the window is the
    // hour and the two before it. The seven columns are one weekly cycle, so
    // the hour before column 1's first is column 7's last.
    for (int j = 1; j <= kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            const int i = SlotIndex(j, h);
            const double c = share[(i + kGridSlots - 2) % kGridSlots] +
                             share[(i + kGridSlots - 1) % kGridSlots] + share[i];
            competition[j - 1][h] = c;
            // Window activity over 7 is the window's share of the week's buying, comparable with
            // c; adding the even share 3/168 keeps an empty window from dividing by zero. E.g.
            // activity 0.15 with c = 0 scores 0.15 / 7 / (3/168) = 1.2.
            score[j - 1][h] = (WindowActivity(profile, h) / 7.0) / (c + EvenWindowShare());
        }
    }
}

namespace {

std::vector<Recommendation> PickInOrder(const SlotWeek<double>& score,
                                        const ActivityProfile& profile, size_t want) {
    std::vector<Recommendation> candidates;
    double largest = 0;
    for (int j = 1; j <= kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            // largest includes ineligible hours, so the tolerance scales with the whole grid's
            // biggest score.
            largest = std::max(largest, std::abs(score[j - 1][h]));
            if (HourEligible(profile, h))
                candidates.push_back({j, h, score[j - 1][h]});
        }
    }
    // This first sort brings runs of near-equal scores together; the pass below reorders each run.
    std::sort(candidates.begin(), candidates.end(),
              [](const Recommendation& a, const Recommendation& b) {
                  if (a.score != b.score)
                      return a.score > b.score;
                  if (a.column != b.column)
                      return a.column < b.column;
                  return a.hour < b.hour;
              });
    // Scores that differ only in the last bits of their sums are equal: each
    // run within the tolerance of its first (highest) score goes by column,
    // then hour.
    const double tolerance = kScoreTolerance * largest;
    for (auto run = candidates.begin(); run != candidates.end();) {
        const double top = run->score;
        // A run ends at the first score more than the tolerance below its top, so a run is
        // measured from its first score, not chained from one neighbour to the next.
        auto end = std::find_if(run, candidates.end(),
                                [&](const Recommendation& c) { return c.score < top - tolerance; });
        std::sort(run, end, [](const Recommendation& a, const Recommendation& b) {
            return a.column != b.column ? a.column < b.column : a.hour < b.hour;
        });
        run = end;
    }
    std::vector<Recommendation> picks;
    std::vector<bool> taken(candidates.size(), false);
    std::array<int, kGridDays> perDay{};
    // Round r lets each day have r picks, so the picks spread over the week.
    for (int round = 1; picks.size() < want && round <= kGridHours; ++round) {
        for (size_t i = 0; i < candidates.size() && picks.size() < want; ++i) {
            const Recommendation& c = candidates[i];
            if (taken[i] || perDay[c.column - 1] >= round)
                continue;
            taken[i] = true;
            ++perDay[c.column - 1];
            picks.push_back(c);
        }
    }
    return picks;
}

}  // namespace

std::vector<Recommendation> PickSlots(const SlotWeek<double>& score, const ActivityProfile& profile,
                                      int k) {
    // k outside 0..kMaxPicks is clamped; 0 or less gives no picks.
    return PickInOrder(score, profile, static_cast<size_t>(std::clamp(k, 0, kMaxPicks)));
}

std::vector<Recommendation> RecommendationOrder(const SlotWeek<double>& score,
                                                const ActivityProfile& profile) {
    // Asking for all 168 slots returns every eligible candidate, since round 24 admits a full day.
    return PickInOrder(score, profile, kGridSlots);
}

SlotAnalysis AnalyseSlots(const std::vector<AnalysisRow>& rows, const DateTime& now,
                          const AnalysisOptions& options) {
    SlotAnalysis a;
    a.today = DatePart(now);
    a.now = now;
    a.profile = options.profile;
    // The key is computed over every row as given, before own items or repeats are dropped.
    a.key = GridKeyOf(rows, options);

    // With once-only counting, each item id keeps one row: the one of the
    // latest press that has a delisting time (the first such row of that press).
    std::vector<bool> counts(rows.size(), true);
    // Own items are set aside first, so they never take an id's once-only slot or reach the cell
    // sums.
    if (!options.ownItemIds.empty()) {
        // The views point into the rows' item ids, which outlive the set; several rows of one own
        // id count once.
        std::unordered_set<std::string_view> ownFound;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].itemId.empty() && options.ownItemIds.count(rows[i].itemId) > 0) {
                counts[i] = false;
                ownFound.insert(rows[i].itemId);
            }
        }
        a.ownItemsAmongRows = static_cast<int>(ownFound.size());
        // The drill-down still lists them, marked as the seller's own.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (counts[i])
                continue;
            const SlotPlace place = PlaceOfDelisting(rows[i].delisting, a.today);
            // Own rows that fall outside the week are not listed.
            if (place.column != 0)
                a.cells[place.column - 1][place.hour].ownRows.push_back(static_cast<int>(i));
        }
    }
    if (options.countOnce) {
        // Open addressing over the rows' own ids: no allocation per row. A
        // slot holds the chosen row's index + 1 (0 empty) and its id's hash.
        struct Slot {
            uint32_t row = 0;
            uint32_t hash = 0;
        };
        // The table has at least 2n + 1 slots, so it is at most half full and every probe finds an
        // empty slot; e.g. 3 rows give bit_ceil(7) = 8 slots, mask 7.
        const size_t mask = std::bit_ceil(2 * rows.size() + 1) - 1;
        std::vector<Slot> chosen(mask + 1);
        const std::hash<std::string_view> hasher;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string& id = rows[i].itemId;
            // Rows already dropped, rows with no id and rows with no delisting time take no part,
            // so an id whose latest press lacks a time keeps an earlier press's row.
            if (!counts[i] || id.empty() || !HasTime(rows[i].delisting))
                continue;
            const size_t hash = hasher(id);
            const auto hash32 = static_cast<uint32_t>(hash);
            size_t at = hash & mask;
            // The stored 32-bit hash is compared first, so most collisions skip the string
            // comparison.
            while (chosen[at].row != 0 &&
                   (chosen[at].hash != hash32 || rows[chosen[at].row - 1].itemId != id)) {
                at = (at + 1) & mask;
            }
            Slot& slot = chosen[at];
            if (slot.row == 0) {
                slot = {static_cast<uint32_t>(i + 1), hash32};
            } else if (rows[i].press > rows[slot.row - 1].press) {
                counts[slot.row - 1] = false;
                slot.row = static_cast<uint32_t>(i + 1);
            } else {
                counts[i] = false;
            }
        }
    }

    SlotWeek<double> sums{};
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!counts[i])
            continue;
        const SlotPlace place = PlaceOfDelisting(rows[i].delisting, a.today);
        // Rows that PlaceOfDelisting puts outside the week are not counted.
        if (place.column == 0)
            continue;
        SlotCell& cell = a.cells[place.column - 1][place.hour];
        cell.counted = true;
        cell.sum += rows[i].payments;
        ++cell.count;
        cell.rows.push_back(static_cast<int>(i));
        ++a.countedItems;
    }
    for (int j = 0; j < kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            sums[j][h] = a.cells[j][h].sum;
            a.totalSum += sums[j][h];
            a.maxSum = std::max(a.maxSum, sums[j][h]);
        }
    }
    ScoreSlots(sums, a.profile, a.competition, a.score);
    // With no counted item, picks stays empty, while competition and scores are still filled.
    if (a.countedItems > 0)
        a.picks = PickSlots(a.score, a.profile, options.picks);
    return a;
}

std::string ColumnWeekday(const SlotAnalysis& analysis, int column) {
    // Column 1 is today's date, so a column's weekday depends on the day of the analysis.
    return WeekdayName(DayOfWeek(AddDays(analysis.today, column - 1)));
}

std::string ColumnHeader(const SlotAnalysis& analysis, int column) {
    return ShortWeekdayName(DayOfWeek(AddDays(analysis.today, column - 1)));
}

std::string ColumnMonthDay(const SlotAnalysis& analysis, int column) {
    return TimeText(AddDays(analysis.today, column - 1), 1, 2);
}

std::string HourLabel(int hour) {
    // Hour 23 gives 23-24.
    return IntegerToText(hour) + "-" + IntegerToText(hour + 1);
}

std::string SumText(const SlotCell& cell) {
    return cell.counted ? WholeNumberText(cell.sum) : std::string();
}

int ActivityRank(const ActivityProfile& profile, int hour) {
    std::array<double, kGridHours> windows{};
    double largest = 0;
    for (int h = 0; h < kGridHours; ++h) {
        windows[h] = WindowActivity(profile, h);
        largest = std::max(largest, std::abs(windows[h]));
    }
    const double tolerance = kScoreTolerance * largest;
    int rank = 1;
    for (double w : windows)
        if (w > windows[hour] + tolerance)
            ++rank;
    return rank;
}

WindowCompetition CompetitionOf(const SlotAnalysis& analysis, int column, int hour) {
    WindowCompetition w;
    const int at = SlotIndex(column, hour);
    // Walks from oldest to newest; e.g. column 1 hour 0 reads column 7 hours 22 and 23, then
    // itself, wrapping over the week.
    for (int back = kWindowHours - 1; back >= 0; --back) {
        const int i = (at - back + kGridSlots) % kGridSlots;
        const SlotCell& cell = analysis.cells[i / kGridHours][i % kGridHours];
        w.count += cell.count;
        w.sum += cell.sum;
        if (back > 0)
            w.before += cell.sum;
    }
    return w;
}

int PickRank(const SlotAnalysis& analysis, int column, int hour) {
    for (size_t i = 0; i < analysis.picks.size(); ++i)
        if (analysis.picks[i].column == column && analysis.picks[i].hour == hour)
            return static_cast<int>(i) + 1;
    return 0;
}

DateTime NextSlotStart(const SlotAnalysis& analysis, int column, int hour) {
    return NextWeekly(analysis.now, DayOfWeek(AddDays(analysis.today, column - 1)), hour);
}

std::string SlotWhenText(const SlotAnalysis& analysis, int column, int hour) {
    return ColumnWeekday(analysis, column) + " " + IntegerToText(hour) + "时（下次 " +
           TimeText(NextSlotStart(analysis, column, hour), 1, 2) + "）";
}

std::string RecommendationText(const SlotAnalysis& analysis, const Recommendation& pick) {
    const WindowCompetition w = CompetitionOf(analysis, pick.column, pick.hour);
    std::string text = SlotWhenText(analysis, pick.column, pick.hour) +
                       "：本时段及前两小时：买家活跃度排第" +
                       IntegerToText(ActivityRank(analysis.profile, pick.hour)) + "，";
    // With no competitor, the text stops before any share or multiple.
    if (w.count == 0)
        return text + "没有竞品在这三小时内下架";
    text += "竞品" + IntegerToText(w.count) + "件、付款数合计" + WholeNumberText(w.sum);
    // With no payments at all, only the count and sum are given, since the share would divide by
    // zero.
    if (!(analysis.totalSum > 0))
        return text;
    // The share against what an even spread would put in three hours, so a
    // small share reads as small and a large one as large.
    const double share = w.sum / analysis.totalSum;
    // E.g. a share of 0.05 against the even 3/168 ≈ 0.0179 is 2.8 times; the even share itself
    // prints as 1.8%.
    const double times = share / EvenWindowShare();
    text += "，占全周" + SharePercent(share) + "（平均" + SharePercent(EvenWindowShare()) + "）";
    if (times >= 1.5)
        text += "，约为平均的" + Times(times) + "倍";
    // The cell may be empty in the grid while the hours before it are not.
    if (w.before > w.sum / 2)
        text += "；其中大部分在前两小时下架：它们比你先下架、排在你前面，所以也算作竞争";
    return text;
}

std::string NothingToRecommendText() {
    return "还没有可分析的商品（没有商品的下架时间落在这7天内），暂无推荐。";
}

double ConcentrationShare(const SlotAnalysis& analysis) {
    if (!(analysis.totalSum > 0))
        return 0;
    std::vector<double> sums;
    sums.reserve(kGridSlots);
    for (const auto& day : analysis.cells)
        for (const SlotCell& cell : day)
            sums.push_back(cell.sum);
    // Only the 24 largest of the 168 cell sums need ordering; an even spread gives 24/168 ≈ 0.143,
    // and everything in 24 cells gives 1.
    std::partial_sort(sums.begin(), sums.begin() + kGridHours, sums.end(), std::greater<>());
    const double busiest = std::accumulate(sums.begin(), sums.begin() + kGridHours, 0.0);
    return busiest / analysis.totalSum;
}

std::string ConcentrationText(const SlotAnalysis& analysis) {
    if (!(analysis.totalSum > 0))
        return "集中度：还没有付款数/收货数，无法判断下架时间是否重要。";
    const double share = ConcentrationShare(analysis);
    const std::string head = "集中度：最拥挤的24个时段占付款数的" + Percent(share) + "，";
    // A small tolerance keeps a share of exactly a quarter or a half in its band.
    constexpr double kTolerance = 1e-9;
    // Bands: up to a quarter is low, under a half is moderate, and a half or more is high.
    if (share <= 0.25 + kTolerance)
        return head + "竞争分布均匀，下架时间对这个关键词影响不大。";
    if (share < 0.5 - kTolerance)
        return head + "竞争中度集中，下架时间有一定影响。";
    std::array<int, kGridDays> days{};
    std::iota(days.begin(), days.end(), 1);
    std::array<double, kGridDays> daySums{};
    for (int j = 0; j < kGridDays; ++j)
        for (const SlotCell& cell : analysis.cells[j])
            daySums[j] += cell.sum;
    // stable_sort keeps the earlier column first among days with equal sums.
    std::stable_sort(days.begin(), days.end(),
                     [&](int a, int b) { return daySums[a - 1] > daySums[b - 1]; });
    std::string names;
    // Exactly three days are named, even when fewer than three hold payments.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            names += "、";
        names += ColumnWeekday(analysis, days[i]) + "(" + ColumnMonthDay(analysis, days[i]) + ")";
    }
    return head + "竞争高度集中，下架时间很重要；最拥挤的三天：" + names + "。";
}

std::vector<int> BestSellers(const SlotCell& cell, const std::vector<AnalysisRow>& rows,
                             int limit) {
    // Only the best few are ordered.
    std::vector<std::pair<double, int>> ranked;
    ranked.reserve(cell.rows.size());
    // Pairs of payments and row index; equal payments keep the smaller index first.
    for (int i : cell.rows)
        ranked.emplace_back(rows[i].payments, i);
    // A negative limit gives 0, and a limit above the cell's row count keeps them all.
    const size_t keep = std::min(ranked.size(), static_cast<size_t>(std::max(limit, 0)));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep),
                      ranked.end(), [](const auto& a, const auto& b) {
                          return a.first != b.first ? a.first > b.first : a.second < b.second;
                      });
    std::vector<int> best;
    for (size_t k = 0; k < keep; ++k)
        best.push_back(ranked[k].second);
    return best;
}

std::string CellToolTip(const SlotAnalysis& analysis, const std::vector<AnalysisRow>& rows,
                        int column, int hour, const std::function<std::string(RowId)>& titleOf) {
    // column and hour must be within 1..7 and 0..23; nothing here checks them.
    const SlotCell& cell = analysis.cells[column - 1][hour];
    std::string tip = ColumnWeekday(analysis, column) + " " + ColumnMonthDay(analysis, column) +
                      " " + HourLabel(hour) + "时" + "\n" + "件数：" + IntegerToText(cell.count) +
                      "\n" + "付款数/收货数：" + (cell.counted ? WholeNumberText(cell.sum) : "无");
    const std::vector<int> best = BestSellers(cell, rows, 3);
    if (!best.empty())
        tip += "\n卖得最好的：";
    for (size_t i = 0; i < best.size(); ++i) {
        const AnalysisRow& row = rows[best[i]];
        const DateTime& t = row.delisting;
        // titleOf is called once for each of the up to three listed rows.
        tip += "\n" + IntegerToText(static_cast<int64_t>(i) + 1) + ". " + titleOf(row.id) + "  " +
               WholeNumberText(row.payments) + "人，下架 " + TimeText(t, 1, 1) + " " +
               TimeText(t, 1, 4);
    }
    return tip;
}

}  // namespace dp
