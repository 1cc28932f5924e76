#pragma once
// The pattern that finds the delisting stamp (13 digits of milliseconds after
// "&ends=") on an item page, as the classic page rule (rules/classic.json)
// holds it; the tests, the fuzz target and the benchmarks use this one.

namespace dp {

inline constexpr char kStampPattern[] = R"([\S|\s]*?&ends=(\d{13}))";

}  // namespace dp
