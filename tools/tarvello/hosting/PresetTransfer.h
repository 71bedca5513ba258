#pragma once
// A preset's way into and out of a plug-in, as a host carries it.

#include "tools/tarvello/hosting/PresetFile.h"

#include <string>

class PluginSession;

namespace PresetTransfer
{
// The effect's current program (or its whole bank), as a chunk when it keeps its programs as
// chunks, as parameter values otherwise.
PresetFile capture(PluginSession& session, bool bank);

// Throws HostingError when the preset belongs to another plug-in, does not match the sizes
// this one uses, or holds a value that is not normalised (0 to 1, give or take a few steps of
// float rounding): no host sends such a value, so it is damage, whatever the plug-in would
// make of it. `path` names the file.
void checkFits(const PresetFile& preset, PluginSession& session, const std::string& path);
// Values just outside 0..1 by rounding are handed over clamped into it.
void applyTo(const PresetFile& preset, PluginSession& session);
// checkFits, applyTo, then HostingError if the effect reads back a value that is not a number.
void loadInto(const PresetFile& preset, PluginSession& session, const std::string& path);
} // namespace PresetTransfer
