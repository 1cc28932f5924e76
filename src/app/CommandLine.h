#pragma once
// The command line: the four web endpoints and the demo marketplace. Nothing
// else is configurable, and nothing is stored.
#include <QString>
#include <QStringList>
#include <optional>

#include "model/Endpoints.h"

namespace dp::app {

struct CommandLine {
    enum class Outcome { Run, ShowHelp, Error };
    Outcome outcome = Outcome::Run;
    QString message;  // the help text, or the error for stderr
    Endpoints endpoints;
    bool demo = false;
    // Which endpoints the command line named; --demo fills in the rest.
    bool searchHostSet = false;
    bool serviceAHostSet = false;
    bool serviceBHostSet = false;
    bool versionHostSet = false;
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
