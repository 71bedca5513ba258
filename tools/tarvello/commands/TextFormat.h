#pragma once
// printf-style formatting into a std::string, for the lines the commands print.

#include <string>

__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...);
