/*
 * Each helper owns one resource for the life of a test and both refuse copying, so the resource is
 * released exactly once. ScratchFolder holds a new folder and removes it with all its contents on
 * destruction. Capture holds an anonymous temporary stream that code under test writes to through
 * File and that Text reads back. ReadFileBytes returns a file's exact bytes for comparison.
 */
#pragma once
// A scratch folder, file reading and a captured stream for the batch
// command's tests.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace dp::tests {

class ScratchFolder {
  public:
    ScratchFolder() : m_path(NewTempFolder("dp-batch-")) {}
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // Binary mode and copying the whole buffer keep the bytes unchanged; a file that cannot be
    // opened gives an empty string.
    content << in.rdbuf();
    return content.str();
}

// A stream the progress writes into, read back as text.
class Capture {
  public:
    Capture() : m_file(std::tmpfile()) {}
    ~Capture() {
        // std::tmpfile can return null, so closing is skipped when no stream was opened.
        if (m_file)
            std::fclose(m_file);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    FILE* File() { return m_file; }
    std::string Text() {
        // Flushing and then rewinding makes everything written so far readable from the start, so
        // each call returns the whole text again rather than only what is new.
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, m_file))
            text.append(buffer, n);
        return text;
    }

  private:
    FILE* m_file;
};

}  // namespace dp::tests
