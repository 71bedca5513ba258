#pragma once
// Finds Tarvello.so when no --plugin is given: next to the executable (a build tree), then
// where installs put it and Linux hosts look (VST_PATH, ~/.vst, <prefix>/lib/vst,
// /usr/local/lib/vst, /usr/lib/vst).

#include <string>
#include <vector>

std::vector<std::string> defaultPluginCandidates();

// The first candidate that exists; throws HostingError naming every place tried.
std::string locateDefaultPlugin();
