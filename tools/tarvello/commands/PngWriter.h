#pragma once
// Encodes a cairo image surface as PNG into an OutputFile and commits it, so a picture
// appears under its name only when complete.

#include <cairo.h>

class OutputFile;

// Throws RunError when cairo cannot encode the surface or the file cannot be written.
void writePng(cairo_surface_t* surface, OutputFile& output);
