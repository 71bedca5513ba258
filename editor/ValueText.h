#pragma once
// Value texts of the editor's displays. Written in the C locale's form whatever locale the
// host process has set (Qt hosts set the user's, which may use a decimal comma): the editor
// shows what the host's own parameter display shows.
// Thread: any (no shared state).

#include <cstddef>

// value with decimals digits after the full stop, then suffix (may be empty); at most
// capacity - 1 bytes and a terminating zero, as snprintf with "%.<decimals>f<suffix>" in the
// C locale writes them.
void writeFixedValue(float value, int decimals, const char* suffix, char* text,
                     std::size_t capacity);
