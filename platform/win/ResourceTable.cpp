/*
 * Links registration blocks into one list and searches it by type name and number. Each
 * constructor puts its block at the head, so the latest block is searched first and the first
 * match wins. No lock guards the list.
 */
#include "platform/win/ResourceTable.h"

#include <cctype>
#include <string>

namespace win
{
namespace
{

// Constant-initialised, so registrations from any translation unit may run first.
const ResourceRegistration* firstRegistration = nullptr;

bool sameTypeName(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    // Equal only if both names end together: "ab" against "abc" compares the terminator with 'c'
    // and fails.
    return *a == *b;
}

} // namespace

// Keeps the pointer without copying, so the entry array must outlive every lookup.
ResourceRegistration::ResourceRegistration(const ResourceEntry* resourceEntries, size_t entryCount)
    : entries(resourceEntries), count(entryCount), next(firstRegistration)
{
    firstRegistration = this;
}

ResourceBytes findResource(const char* type, int32_t id)
{
    if (type == nullptr)
        return {};
    for (const ResourceRegistration* block = firstRegistration; block != nullptr;
         block = block->next)
    {
        for (size_t i = 0; i < block->count; ++i)
        {
            const ResourceEntry& entry = block->entries[i];
            if (entry.id == id && sameTypeName(entry.type, type))
                return {entry.bytes, entry.size};
        }
    }
    return {};
}

ResourceBytes findResource(const wchar_t* type, int32_t id)
{
    if (type == nullptr)
        return {};
    // Resource type names are ASCII; anything else matches no embedded type.
    std::string narrow;
    for (const wchar_t* c = type; *c != L'\0'; ++c)
    {
        // Tested before the narrowing cast, which would turn 0x141 into 0x41, 'A', and could match
        // a wrong type.
        if (*c < 0 || *c > 0x7f)
            return {};
        narrow.push_back(static_cast<char>(*c));
    }
    return findResource(narrow.c_str(), id);
}

} // namespace win
