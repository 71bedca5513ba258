#pragma once
// A finer track where the hum drifts. The tracker's points come from windows of seconds, which
// average a moving frequency: where the drift turns, the points lag and lead the hum by a few
// hundredths of a hertz, and a subtraction that integrates them into each harmonic's phase is
// off by many degrees. So where the track moves, the source is read again and each strong
// harmonic's own phase is measured against the track's in short windows (HarmonicWindows);
// their phases, k times the fundamental's, are combined and smoothed with the fact that
// mains moves slowly, and the points are set so that the phase integrated from them follows
// the hum's (PhaseSpline). A track that holds still is left exactly as it is, and so is one
// whose hum is too faint to give its phase.

class SampleSource;
struct HumTrack;

namespace HumPhaseFollower
{
// Reads the source again from its start where the track moves; returns whether it changed the
// track's fundamental.
bool follow(SampleSource& source, HumTrack& track);
} // namespace HumPhaseFollower
