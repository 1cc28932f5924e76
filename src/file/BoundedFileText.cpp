/*
 * Turns byte limits and read refusals into message text, choosing Chinese or English through
 * InMessageLanguage; the caller names the file.
 */
#include "file/BoundedFile.h"

#include <cerrno>

#include "text/MessageLanguage.h"
#include "text/SystemErrorText.h"

namespace dp {

std::string LimitText(uintmax_t bytes) {
    // Whole MiB first, then whole KiB, else bytes: 32 << 10 = 32768 gives "32 KiB", and 1536 (1536
    // % 1024 = 512) gives "1536 B".
    if (bytes >= (uintmax_t{1} << 20) && bytes % (uintmax_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " B";
}

FileBytes FailedRead(int systemError) {
    FileBytes read;
    // EFBIG is what BoundedInput::Read returns once the count passes the limit, so it is worded as
    // a file over its limit.
    read.refusal = systemError == EFBIG ? ReadRefusal::TooLarge : ReadRefusal::System;
    read.systemError = systemError;
    return read;
}

std::string ReadRefusalText(const FileBytes& read, uintmax_t maxBytes) {
    switch (read.refusal) {
        case ReadRefusal::NotAFile:
            return InMessageLanguage("它不是普通文件（是文件夹、管道或设备），没有读取。",
                                     "it is not a plain file (a folder, a pipe or a device); "
                                     "nothing was read.");
        case ReadRefusal::TooLarge:
            return InMessageLanguage("文件超过 ", "the file is larger than its limit of ") +
                   LimitText(maxBytes) +
                   InMessageLanguage(" 的上限，没有读取。", "; nothing was read.");
        case ReadRefusal::System:
            return InMessageLanguage("无法读取文件：", "cannot read the file: ") +
                   SystemErrorText(read.systemError);
        case ReadRefusal::None:
            break;
    }
    // None, or any value outside the enum, falls through to the general text.
    return InMessageLanguage("读取文件时出错。", "reading the file failed.");
}

}  // namespace dp
