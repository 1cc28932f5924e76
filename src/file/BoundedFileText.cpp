#include <cstring>

#include "file/BoundedFile.h"
#include "text/Cp936.h"

namespace dp {

std::string LimitText(uintmax_t bytes) {
    if (bytes >= (uintmax_t{1} << 20) && bytes % (uintmax_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " B";
}

std::string ReadRefusalText(const FileBytes& read, uintmax_t maxBytes) {
    switch (read.refusal) {
        case ReadRefusal::NotAFile:
            return Gbk("它不是普通文件（是文件夹、管道或设备），没有读取。");
        case ReadRefusal::TooLarge:
            return Gbk("文件超过 ") + LimitText(maxBytes) + Gbk(" 的上限，没有读取。");
        case ReadRefusal::System:
            return Gbk("无法读取文件：") + Utf8ToGbkText(std::strerror(read.systemError));
        case ReadRefusal::None:
            break;
    }
    return Gbk("读取文件时出错。");
}

}  // namespace dp
