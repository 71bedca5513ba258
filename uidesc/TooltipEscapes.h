#pragma once
// Tooltip texts spell accented letters with two-character escapes ("/e" for e acute, "\n" for
// a line feed, ...); each pair becomes one Windows-1252 byte.

// Rewrites the NUL-terminated text in place, left to right; scanning goes on after each
// replaced pair. Bytes that start no pair stay as they are.
void applyTooltipEscapes(char* text);
