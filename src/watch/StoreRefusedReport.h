#pragma once
// A scheduled run whose history store cannot be used (the watch list lives
// in it) still leaves a report: the seller who finds no findings learns why,
// and what to do, instead of a line on an error stream nobody reads.
#include <filesystem>
#include <string>

#include "text/DateTime.h"

namespace dp {

// report.txt's text, UTF-8: the heading, then the first line says the run did
// not happen, the store's own reason (UTF-8), and the one thing to do.
std::string StoreRefusedReportText(const DateTime& startedAt, const std::string& reasonUtf8);

// Writes it as report.txt into a run folder of its own under
// <data folder>/watch (MakeRunFolder), through the safe writer. The report's
// path, or empty when it could not be written (`error` the system's).
std::filesystem::path WriteStoreRefusedReport(const std::filesystem::path& dataDir,
                                              const std::string& runFolderName,
                                              const DateTime& startedAt,
                                              const std::string& reasonUtf8, int* error = nullptr);

}  // namespace dp
