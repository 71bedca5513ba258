#pragma once
// What a host's plug-in scanner learns of a plug-in, gathered once for `info` in either form
// of output.

#include <cstdint>
#include <string>
#include <vector>

class PluginSession;

struct ParameterFacts
{
    std::string name;
    float value;
    std::string display;
    std::string label;
};

// What a scanner learns of a plug-in, .
struct PluginFacts
{
    std::string path, name, vendor, product;
    long vendorVersion = 0;
    int32_t uniqueId = 0;
    int32_t version = 0;
    long vstVersion = 0;
    intptr_t category = 0;
    int32_t inputs = 0, outputs = 0;
    int32_t flags = 0;
    int32_t initialDelay = 0;
    long tailSize = 0;
    std::vector<ParameterFacts> parameters;
    int32_t currentProgram = 0;
    std::vector<std::string> programs;
};

// Asks the effect; visits each program when the effect names only the current one.
PluginFacts gather(PluginSession& session);

const char* categoryName(intptr_t category);
std::vector<std::string> flagNames(int32_t flags);
