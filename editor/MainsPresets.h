#pragma once
// What the editor's 50 Hz and 60 Hz buttons send: the normalised frequency of each mains
// preset on the 40..70 Hz range, as the nearest floats to these decimals (the store's step
// quantisation lands them on 50.00 and 60.00). Hosts that press the buttons for a user, such
// as the command line's --preset, send the same values.

constexpr float kPreset50Hz = 0.333333f;
constexpr float kPreset60Hz = 0.666666f;
