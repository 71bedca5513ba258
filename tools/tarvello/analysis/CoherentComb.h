#pragma once
// The long-integration view of the hum: mains hum keeps its phase for tens of seconds, the
// partials of music do not (notes start, stop, glide and come back with another phase). Over
// a segment of some thirty points, each candidate fundamental's first harmonics are followed
// through the points' complex spectra with the phase advance that candidate implies, and
// summed, each point's bin weighted by the inverse of the programme's power beside it: hum
// adds up in amplitude, programme only in power, so the sum gains on hum by the number of
// independent windows (some 10 dB over one window in half a minute) where no single window
// shows it. How far a harmonic's sum stands above what the programme gives at random (the
// incoherent spread, from the median over the candidates) is its coherence; a segment shows
// hum where enough harmonics of one fundamental stand clear of it (see showsHum).
//
// Drifting hum keeps its phase only along its own path: short segments of a dozen points also
// follow fundamentals that move along a straight line (a slope search), and the tracker takes
// them where neighbouring ones agree.
//
// Steady lines follow a phase too, and are told apart: a line a whole number of hertz beside
// a harmonic (a point's hop is a second) by its own, far larger sum; a repetition (a loop,
// drums on a tempo grid) by the further coherent lines it puts beside the harmonic; a note
// held for a few seconds by the half of the segment it leaves without its line.
//
// Points stream in; only a segment's points are held, and each segment leaves a few numbers.

#include "tools/tarvello/analysis/SearchRange.h"

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

class CoherentComb
{
public:
    static constexpr int harmonics = 8;
    static constexpr std::size_t segmentPoints = 32;
    static constexpr std::size_t segmentHop = 8;
    static constexpr std::size_t fewestPoints = 12; // a shorter file has no segment
    // Drifting hum loses its phase over a long segment; short ones also follow a fundamental
    // that moves along a straight line, up to this many Hz a second.
    static constexpr std::size_t shortPoints = 12;
    static constexpr std::size_t shortHop = 6;
    static constexpr double steepestSlope = 0.025;
    static constexpr double clearDb = 9.0; // a harmonic this coherent is a hum harmonic

    struct Segment
    {
        std::size_t first = 0; // points
        std::size_t last = 0;
        std::size_t window = 0;    // in the search range
        double fundamental = 0.0;  // Hz at `middle`
        double slope = 0.0;        // Hz a second
        double middle = 0.0;       // seconds
        bool followsDrift = false; // a short segment, searched along slopes
        double score = 0.0;
        // How far each harmonic's sum stands above the incoherent spread, dB.
        std::array<float, harmonics> coherenceDb{};
        // Each harmonic's hum, dBFS (a full-scale sine is 0), from its sum.
        std::array<float, harmonics> levelDb{};
        bool inside = false; // off the window's edges

        double fundamentalAt(double seconds) const
        {
            return fundamental + slope * (seconds - middle);
        }
        // Whether harmonic `number` (from 1) follows the hum's phase clearly.
        bool clear(int number) const
        {
            return number <= harmonics && coherenceDb[number - 1] >= clearDb;
        }
        // Whether the harmonics that follow the phase clearly make a hum series: two clear
        // ones over a clear series, three, or a fundamental far clearer than programme gives.
        bool showsHum() const;
        // Whether the harmonics that follow the phase, too few to show hum alone, stand as
        // clear together as a hum's: hum where a segment beside this one finds the same.
        bool hintsHum() const;
    };

    // `binWidth`, `fftSize`, `centreSample` and `hopSeconds` describe the points' spectra (see
    // PauseWeightedWindows); harmonics above `top` Hz are left out.
    CoherentComb(const SearchRange& range, int channels, double binWidth, std::size_t fftSize,
                 double centreSample, double hopSeconds, double top);

    // One channel's spectrum of `point`, which follows the points before it.
    void store(std::size_t point, int channel, const std::complex<float>* bins);
    // The point is complete; its window is centred at `centreSeconds` in the file.
    void pointDone(std::size_t point, double centreSeconds);
    // The input has ended: the segment that reaches the last point is measured.
    void finish();

    // The best candidate of every segment and window, in order.
    const std::vector<Segment>& segments() const { return segments_; }

private:
    struct Band
    {
        std::size_t window;
        int number;
        long firstBin;
        std::size_t offset; // into a point's channel slot
        std::size_t bins;
    };
    std::size_t slotOf(std::size_t point) const { return point % segmentPoints; }
    void startPoint(std::size_t point);
    void measure(std::size_t first, std::size_t count, bool followDrift);
    void measureWindow(std::size_t window, std::size_t first, std::size_t count, bool followDrift);
    // Where a point's channel has a band's bins in held_ and weights_.
    std::size_t at(std::size_t point, int channel, const Band& band) const;

    SearchRange range_;
    int channels_;
    double binWidth_;
    std::size_t fftSize_;
    double centreSample_;
    double hopSeconds_;
    std::vector<Band> bands_;
    std::size_t channelSlot_ = 0; // complex values of one channel's bands at a point
    // The last segmentPoints points: each one's bands for every channel (each bin weighted by
    // the inverse of the programme's power beside it), those weights, and its centre.
    std::vector<std::complex<float>> held_;
    std::vector<float> weights_;
    std::vector<double> power_; // running sums of one band's power
    std::vector<double> centres_;
    std::size_t current_ = 0;
    bool started_ = false;
    std::size_t done_ = 0; // points complete
    std::size_t measuredTo_ = 0;
    std::size_t shortMeasuredTo_ = 0;
    std::vector<Segment> segments_;
};
