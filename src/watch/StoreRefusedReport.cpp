/*
 * Builds and writes the report a scheduled run leaves when its history store cannot be used: a
 * heading with the start minute, the store's reason, and what to run next. WriteStoreRefusedReport
 * makes the run folder first and writes into it only if that succeeded.
 */
#include "watch/StoreRefusedReport.h"

#include <cstdio>

#include "file/SafeFile.h"
#include "text/VisibleText.h"
#include "watch/RunFolder.h"

namespace dp {

std::string StoreRefusedReportText(const DateTime& startedAt, const std::string& reasonUtf8) {
    // Zero-padded year, month, day, hour and minute: 16 characters, well inside the 32 of the
    // buffer.
    char minute[32];
    std::snprintf(minute, sizeof minute, "%04d-%02d-%02d %02d:%02d", startedAt.year,
                  startedAt.month, startedAt.day, startedAt.hour, startedAt.minute);
    // The store's reason passes through VisibleText before it is joined into the text.
    return std::string("每周关注报告 ") + minute +
           "（北京时间）\n"
           "本周没有运行：历史记录库不能使用，关注列表和上次的采集都在里面。\n\n"
           "原因：" +
           VisibleText(reasonUtf8) +
           "\n"
           "请打开 Delist Planner 的窗口，按它对历史记录库的提示处理（或运行 delist-planner "
           "watch list 查看），然后运行 delist-planner watch run。\n";
}

std::filesystem::path WriteStoreRefusedReport(const std::filesystem::path& dataDir,
                                              const std::string& runFolderName,
                                              const DateTime& startedAt,
                                              const std::string& reasonUtf8, int* error) {
    const RunFolder folder = MakeRunFolder(dataDir / "watch", runFolderName);
    // The folder's error takes precedence. When it is zero, the write's own result decides, and
    // the path is returned only when both were zero.
    int written = folder.error;
    if (written == 0)
        written = WriteFileSafely(folder.path / "report.txt",
                                  StoreRefusedReportText(startedAt, reasonUtf8));
    if (error)
        *error = written;
    return written == 0 ? folder.path / "report.txt" : std::filesystem::path();
}

}  // namespace dp
