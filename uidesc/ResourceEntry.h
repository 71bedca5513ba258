#pragma once
// One image the UI description declares, found in the library's resources by its number.

#include <cstdint>
#include <string>

struct ResourceEntry
{
    std::string name; // lookup name
    std::string path; // the artwork's file name, kept for reference only
    std::string kind; // "BITMAP", "PNG", "CURSOR" or "ICON", from the element's name
    int32_t number;   // resource number of the image in the library
};
