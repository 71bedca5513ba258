#pragma once
// The library's own resources: byte blocks embedded at build time (tarvello_add_resources in
// CMake), found by type name and number like the Windows resource functions do. Type names
// compare without regard to case. Thread: any (the table is fixed once the library is loaded).

#include <cstddef>
#include <cstdint>

namespace win
{

struct ResourceEntry
{
    const char* type;
    int32_t id;
    const uint8_t* bytes;
    size_t size;
};

struct ResourceBytes
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;

    explicit operator bool() const { return bytes != nullptr; }
};

// The bytes of the resource, or empty when the library has none of that type and number.
ResourceBytes findResource(const char* type, int32_t id);
ResourceBytes findResource(const wchar_t* type, int32_t id);

// One block of entries of the generated sources; a static instance adds itself at load time.
// Trivially destructible: nothing runs when the library is unloaded.
class ResourceRegistration
{
public:
    ResourceRegistration(const ResourceEntry* entries, size_t count);

private:
    friend ResourceBytes findResource(const char* type, int32_t id);

    const ResourceEntry* entries;
    size_t count;
    const ResourceRegistration* next;
};

} // namespace win
