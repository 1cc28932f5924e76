/*
 * Turns an errno value into a short description of the problem in the seller's language. Each case
 * returns a Chinese and an English text through InMessageLanguage, so the choice follows the
 * language current at the call, not the C library's locale. Several codes share one text where
 * they call for the same remedy, and every code not listed gets one general sentence rather than
 * its number.
 */
#include "text/SystemErrorText.h"

#include <cerrno>

#include "text/MessageLanguage.h"

namespace dp {

std::string SystemErrorText(int code) {
    switch (code) {
        case ENOENT:
            return InMessageLanguage("没有这个文件或文件夹", "no such file or folder");
        case EACCES:
        // EACCES and EPERM share one text, as both mean access was refused.
        case EPERM:
            return InMessageLanguage("没有权限", "permission denied");
        case ENOSPC:
#ifdef EDQUOT  // a quota: not on Windows
        // Running over a quota is told as a full disk; the macro guard keeps this label out where
        // EDQUOT is not defined.
        case EDQUOT:
#endif
            return InMessageLanguage("磁盘已满", "disk full");
        case EROFS:
            return InMessageLanguage("磁盘是只读的", "the disk is read-only");
        case EISDIR:
            return InMessageLanguage("这是一个文件夹，不是文件", "a folder, not a file");
        case ENOTDIR:
            return InMessageLanguage("路径中有一段不是文件夹",
                                     "a part of the path is not a folder");
        case EEXIST:
            return InMessageLanguage("文件已经存在", "the file already exists");
        case ENAMETOOLONG:
            return InMessageLanguage("文件名太长", "the file name is too long");
        case EMFILE:
        case ENFILE:
            return InMessageLanguage("打开的文件太多", "too many open files");
        // The disk hint is there because EIO reports a read or write the device could not
        // complete.
        case EIO:
            return InMessageLanguage("读写出错（磁盘可能有故障）",
                                     "input/output error (the disk may be failing)");
        // Every file the tool opens is opened without following a link at
        // its name, so this is a link put where a file was expected.
        case ELOOP:
            return InMessageLanguage("这是一个链接（符号链接），为安全起见不使用它",
                                     "it is a link (a symbolic link), refused for safety");
        // Put in the same refusal terms as the link case above.
        case EMLINK:
            return InMessageLanguage("这个文件还有别的名字（硬链接），为安全起见不使用它",
                                     "the file has other names (hard links), refused for safety");
        case ENOTEMPTY:
            return InMessageLanguage("文件夹不是空的", "the folder is not empty");
        case EXDEV:
            return InMessageLanguage("不能跨磁盘移动", "it cannot be moved across disks");
        case EAGAIN:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
        // EWOULDBLOCK gets its own label only where it differs from EAGAIN, since two equal case
        // labels do not compile.
        case EWOULDBLOCK:
#endif
            return InMessageLanguage("暂时不可用，请稍后再试",
                                     "temporarily unavailable; try again later");
        case EINTR:
            return InMessageLanguage("被中断了", "interrupted");
        case EBADF:
            return InMessageLanguage("文件已经关闭或不能这样使用",
                                     "the file is closed or cannot be used this way");
        case ENOLCK:
            return InMessageLanguage("无法加锁（磁盘或网络文件夹不支持）",
                                     "no lock is available (the disk or network folder does not "
                                     "support it)");
        case ENOSYS:
            return InMessageLanguage("系统不支持这样做", "the system does not support this");
        case ETIMEDOUT:
            return InMessageLanguage("超时了", "timed out");
#ifdef ESTALE
        // ESTALE is compiled in only where errno.h defines it.
        case ESTALE:
            return InMessageLanguage("网络文件夹里的这个文件已经失效，请重新打开文件夹",
                                     "the file in the network folder is stale; open the folder "
                                     "again");
#endif
        case EFBIG:
            return InMessageLanguage("文件太大", "the file is too large");
        case ENOMEM:
            return InMessageLanguage("内存不足", "out of memory");
        case EBUSY:
            return InMessageLanguage("文件正被占用", "the file is in use");
        // What a seller meets at a name that is no plain file: a socket, a
        // device, a file of the system's own that cannot be read as a file.
        case ENXIO:
        case ENODEV:
            return InMessageLanguage("不是普通文件（是套接字或设备）",
                                     "not a plain file (a socket or a device)");
        case ESPIPE:
            return InMessageLanguage("不是普通文件（是管道或套接字）",
                                     "not a plain file (a pipe or a socket)");
        // EINVAL, like ENXIO and ESPIPE above, is told in terms of something that is not a plain
        // file.
        case EINVAL:
            return InMessageLanguage("无法当作文件读写（系统文件或设备）",
                                     "it cannot be read or written as a file (a system file or a "
                                     "device)");
        case ENOTSUP:
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOTSUP
        // The same rule as for EWOULDBLOCK: a separate label only when the value differs.
        case EOPNOTSUPP:
#endif
            return InMessageLanguage("这个文件或磁盘不支持这样做",
                                     "the file or the disk does not support this");
        case ETXTBSY:
            // ETXTBSY is told as the file being held open by another program, which the seller can
            // close.
            return InMessageLanguage("文件正被其他程序（例如 Excel）打开，请关闭后再试",
                                     "the file is open in another program (such as Excel); "
                                     "close it there and try again");
        // Any other value, 0 included, falls through to the general text below.
        default:
            break;
    }
    // Never a bare number: the seller can do nothing with it.
    return InMessageLanguage("操作系统拒绝了这个操作（原因不明）",
                             "the system refused the operation (for an unknown reason)");
}

}  // namespace dp
