#pragma once
// The hum before the model's first knot and after its last, where the model can only hold
// the nearest knot: hum that fades in over the file's first tens of milliseconds (or out over
// its last) would be subtracted there at its full level, adding hum. Over these stretches the
// comb's level is fitted block by block on the audio itself, against the hum as the model
// holds it a long window in from the file's end (where the programme has left it little of
// its own), and taken only where the hum explains the audio and stands clearly below that
// level: programme leaves the model as it was.

#include "tools/tarvello/engine/HumModel.h"

#include <cstdint>
#include <vector>

// One block's sums of the audio x and the hum m held from a long window in.
struct EdgeBlock
{
    int64_t from = 0; // first frame
    // Sums over the block, t its frames from the stretch's start.
    double xm = 0.0, xmt = 0.0, mm = 0.0, mmt = 0.0, mmtt = 0.0, xx = 0.0;
    double centre = 0.0; // t at the block's middle
};

// Each block's gain on the model, in [0, 1], from its sums against that hum; `atStart`: the
// blocks run from the file's first frame (else they end on its last).
std::vector<double> edgeGains(const std::vector<EdgeBlock>& blocks, bool atStart);

// The model scaled by `gains` over the blocks, which run from one knot to the file's first or
// last frame: a knot at each block's start (and at the stretch's far end), linear between, the
// gain reaching 1 at the knot the stretch begins or ends on.
void scaleEdge(ChannelModel& model, int harmonics, const std::vector<EdgeBlock>& blocks,
               const std::vector<double>& gains, int64_t end, bool atStart);
