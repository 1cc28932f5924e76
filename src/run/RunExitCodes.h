#pragma once
// The exit codes of the batch command and the weekly watch's run: one table
// for both, each with the words their help texts give it.
#include <array>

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

struct ExitCodeEntry {
    int code;
    const char* english;
    const char* chinese;  // UTF-8
};

inline constexpr std::array kExitCodeTable = {
    ExitCodeEntry{kExitDone, "done", "完成"},
    ExitCodeEntry{kExitRunError, "a file or the store could not be written",
                  "文件或历史记录库无法写入"},
    ExitCodeEntry{kExitBadOption, "a wrong option or input file", "选项或输入文件有误"},
    ExitCodeEntry{kExitBlocked, "blocked by the marketplace", "被淘宝拦截"},
    ExitCodeEntry{kExitNothingCollected, "nothing collected", "没有采集到商品"},
    ExitCodeEntry{kExitBusy, "another watch run holds the data folder",
                  "另一个关注运行正在使用数据文件夹"},
    ExitCodeEntry{kExitInterrupted, "stopped (143 for TERM, 129 for HUP)",
                  "被停止（TERM 为 143，HUP 为 129）"},
};

}  // namespace dp
