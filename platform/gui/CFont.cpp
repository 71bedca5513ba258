#include "platform/gui/CFont.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>
#include <strings.h>

namespace VSTGUI
{
namespace
{

// The face a plain Debian system always has (fonts-dejavu-core).
constexpr const char* fallbackFamily = "DejaVu Sans";

// fontconfig's best installed family for a name; empty when it has none.
std::string bestFamily(const char* name)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (pattern == nullptr)
        return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* matched = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
        family = reinterpret_cast<const char*>(matched);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

std::string resolveFamily(const std::string& name)
{
    // fontconfig answers its closest font for any name; a face that is not installed gets
    // the system's sans face instead of whatever happened to be closest.
    if (!name.empty())
    {
        std::string family = bestFamily(name.c_str());
        if (!family.empty() && strcasecmp(family.c_str(), name.c_str()) == 0)
            return family;
    }
    std::string sans = bestFamily("sans-serif");
    return sans.empty() ? fallbackFamily : sans;
}

// Matching costs far more than drawing a short text, so answers are kept. Plain arrays:
// nothing to destroy when the library is unloaded.
struct CachedFamily
{
    char name[64];
    char family[64];
};
constexpr size_t cacheSize = 16;
CachedFamily cache[cacheSize];
size_t cacheUsed = 0;
size_t cacheNext = 0;
std::mutex cacheLock;

} // namespace

CFont::CFont(const char* faceName, int32_t pixelSize, int32_t faceStyle)
    : name(faceName != nullptr ? faceName : ""), size(pixelSize), style(faceStyle)
{
}

CFont CFont::standard(int32_t pixelSize)
{
    return CFont("", pixelSize);
}

std::string CFont::getFamily() const
{
    const bool cacheable = name.size() < sizeof(CachedFamily::name);
    if (cacheable)
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        for (size_t i = 0; i < cacheUsed; ++i)
        {
            if (name == cache[i].name)
                return cache[i].family;
        }
    }
    std::string family = resolveFamily(name);
    if (cacheable && family.size() < sizeof(CachedFamily::family))
    {
        std::lock_guard<std::mutex> guard(cacheLock);
        CachedFamily& slot = cache[cacheNext];
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        std::memcpy(slot.family, family.c_str(), family.size() + 1);
        cacheNext = (cacheNext + 1) % cacheSize;
        cacheUsed = cacheUsed < cacheSize ? cacheUsed + 1 : cacheSize;
    }
    return family;
}

} // namespace VSTGUI
