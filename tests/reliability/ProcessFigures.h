#pragma once
// What the reliability tests measure about their own process: resident
// memory, its peak since the last reset, and the number of live threads.
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace dp::tests {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when unreadable.
inline long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

inline long RssKiB() {
    return StatusKiB("VmRSS");
}

// Starts a new peak: the high-water mark falls back to the current resident
// size (Linux 4.0 and later). False when the kernel refuses.
inline bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

inline long PeakKiB() {
    return StatusKiB("VmHWM");
}

// Live threads of the process (entries of /proc/self/task).
inline int ThreadCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// Time and peak memory of one piece of work, measured from construction.
class Figures {
  public:
    Figures() {
        ResetPeak();
        m_baseKiB = RssKiB();
        m_start = std::chrono::steady_clock::now();
    }
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    // How far the peak rose above the resident size at the start.
    long PeakGrowthKiB() const {
        const long peak = PeakKiB();
        return peak > m_baseKiB ? peak - m_baseKiB : 0;
    }
    long BaseKiB() const { return m_baseKiB; }
    // One line for the record: "FIGURE <name>: 1.234 s, peak +5678 KiB".
    void Print(const std::string& name) const {
        std::printf("FIGURE %s: %.3f s, peak +%ld KiB (base %ld KiB)\n", name.c_str(), Seconds(),
                    PeakGrowthKiB(), m_baseKiB);
        std::fflush(stdout);
    }

  private:
    long m_baseKiB = 0;
    std::chrono::steady_clock::time_point m_start;
};

// Sanitizer builds run slower and keep freed memory in quarantine (ASan) or
// shadow memory beside every byte (TSan); the tests scale their work and
// their memory bounds by these.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DP_RELIABILITY_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define DP_RELIABILITY_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DP_RELIABILITY_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define DP_RELIABILITY_TSAN 1
#endif

#if defined(DP_RELIABILITY_TSAN)
inline constexpr bool kSanitizerBuild = true;
inline constexpr long kMemoryScale = 8;
#elif defined(DP_RELIABILITY_ASAN)
inline constexpr bool kSanitizerBuild = true;
inline constexpr long kMemoryScale = 3;
#else
inline constexpr bool kSanitizerBuild = false;
inline constexpr long kMemoryScale = 1;
#endif

}  // namespace dp::tests
