/*
 * Encodes a cairo surface into memory first, then passes the whole picture to the output file, so
 * a failed encoding writes nothing to it.
 */
#include "tools/tarvello/commands/PngWriter.h"

#include "tools/tarvello/audio/OutputFile.h"
#include "tools/tarvello/commands/CliError.h"

#include <string>

namespace
{
// cairo may deliver the PNG in several pieces; closure is writePng's string, which gathers them in
// order.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

void writePng(cairo_surface_t* surface, OutputFile& output)
{
    std::string png;
    if (cairo_surface_write_to_png_stream(surface, appendBytes, &png) != CAIRO_STATUS_SUCCESS)
        throw RunError("cannot draw " + output.path() + ": cairo could not encode the picture");
    output.writeAll(png);
}
