#pragma once
// The window's own command-line run in a child process (page 6's "现在运行"),
// one side per platform: which program to start, and how to ask it to stop so
// that it hears it as a seller's Ctrl+C and keeps its summary and run record.
// Linux: the program itself, stopped with SIGTERM. Windows: the console build
// beside the window's program (delist-planner.com), started in a process
// group of its own with a hidden console, stopped with CTRL_BREAK_EVENT.
#include <QString>

class QProcess;

namespace dp::app {

// The program that runs `watch run` for the window.
QString ChildRunProgram();
// Sets the process up before its start so that AskChildToStop reaches it.
void PrepareChildRun(QProcess& process);
// Asks the running child to stop as an interruption from its console does.
void AskChildToStop(QProcess& process);

}  // namespace dp::app
