#pragma once
// The exit codes of the batch command and the weekly watch's run: one table
// for both, and the code a keyword run hands back (KeywordResult::ExitCode).

namespace dp {

constexpr int kExitDone = 0;
constexpr int kExitRunError = 1;
constexpr int kExitBadOption = 2;
constexpr int kExitBlocked = 3;
constexpr int kExitNothingCollected = 4;
// A watch run found the data folder taken by another run.
constexpr int kExitBusy = 5;
// Stopped by Ctrl-C; TERM and HUP end with 128 + their number.
constexpr int kExitInterrupted = 130;

}  // namespace dp
