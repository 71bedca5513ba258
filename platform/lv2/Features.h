#pragma once
// The data of the host feature with this URI, or null when the host does not offer it. A
// feature without a URI is no feature of any kind and is passed over.

#include <lv2/core/lv2.h>

#include <cstring>

namespace lv2
{

inline void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

} // namespace lv2
