#pragma once
// The sub-commands of `tarvello`. Each takes the arguments after its name, prints its help
// for --help, and returns the exit status; errors come as exceptions, which failureOf()
// (CliError.h) turns into the line and the exit status the user sees.

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

int runProcess(const Arguments& args);
int runDetect(const Arguments& args);
int runReport(const Arguments& args);
int runInfo(const Arguments& args);
int runPreset(const Arguments& args);
int runScreenshot(const Arguments& args);

// The --plugin value, or Tarvello.so found where it is usually kept.
std::string pluginPathFrom(const class CommandLine& line);
