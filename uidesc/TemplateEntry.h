#pragma once
// One template the UI description declares; only its background is used.

#include <cstdint>
#include <string>

struct TemplateEntry
{
    std::string name;
    std::string background; // name of the resource that is the window background
    int32_t number;         // 2001, 2002, ... in declaration order
};
