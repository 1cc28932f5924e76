#pragma once
// The command line: the four web endpoints, the demo marketplace and the
// folder of the collection history. Nothing else is configurable.
#include <QString>
#include <QStringList>
#include <optional>

#include "cli/HostOptions.h"
#include "net/Endpoints.h"

namespace dp::app {

// The endpoints, which of them were named, and --demo come from the host
// options that the batch command shares.
struct CommandLine : cli::HostChoice {
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };
    Outcome outcome = Outcome::Run;
    QString message;  // the help or version text, or the error for stderr
    // Folder of the collection history; empty: the default data folder.
    QString dataDir;
};

// `arguments` includes the program name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// "scheme://host[:port]" for an http or https URL with a host, an optional
// port and no path beyond "/", no query, fragment or user; else nothing.
std::optional<QString> NormalizeHostUrl(const QString& text);

// Exit codes of the program.
constexpr int kExitOk = 0;
constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 2;

}  // namespace dp::app
