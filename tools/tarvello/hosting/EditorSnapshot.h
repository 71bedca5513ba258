#pragma once
// Shows a plug-in's editor the way a DAW does (a top-level window of the editor's size on the
// X display named by $DISPLAY, the window's id handed to editor open, idle at about 60 Hz) and
// reads back the pixels it drew.
// Thread: the caller's, which is the plug-in's UI thread for as long as the editor is open.

#include <cairo.h>

#include <chrono>
#include <memory>

class PluginHost;

using ImageSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Opens the editor of a plug-in that has one, idles it for `settle`, copies the window into an
// RGB24 image, then closes the editor and destroys the window. Throws HostingError when there is
// no X display or the editor shows nothing.
ImageSurface snapshotEditor(PluginHost& host, std::chrono::milliseconds settle);
