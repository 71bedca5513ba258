/*
 * Turns a running count into a few printed steps. Calls to update compare the new step with
 * shown_, the last percentage drawn, and go on to show only when it moved. A final finish draws
 * 100 if needed and makes later calls do nothing.
 */
#include "tools/tarvello/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

Progress::Style Progress::styleFor(bool quiet)
{
    if (quiet)
        return Style::quiet;
    return isatty(fileno(stderr)) ? Style::bar : Style::percentage;
}

// A total of at least 1 keeps the division in update defined for an empty job.
Progress::Progress(std::string label, int64_t total, Style style, std::FILE* out)
    : label_(std::move(label)), total_(std::max<int64_t>(total, 1)), style_(style), out_(out)
{
}

void Progress::update(int64_t done)
{
    if (style_ == Style::quiet || finished_)
        return;
    const int percent = static_cast<int>(std::clamp<int64_t>(done * 100 / total_, 0, 100));
    const int step = style_ == Style::bar ? 1 : 10;
    // shown_ starts at -1, and -1 / 10 is 0 in C++, so without the second test the first 0% line
    // would be skipped. Later, 45 after 40 gives 4 both times and prints nothing.
    if (percent / step == shown_ / step && shown_ >= 0)
        return;
    show(percent / step * step);
}

void Progress::finish()
{
    if (style_ == Style::quiet || finished_)
        return;
    if (shown_ != 100)
        show(100);
    if (style_ == Style::bar)
        std::fputc('\n', out_);
    std::fflush(out_);
    finished_ = true;
}

void Progress::show(int percent)
{
    shown_ = percent;
    if (style_ == Style::percentage)
    {
        std::fprintf(out_, "%s: %d%%\n", label_.c_str(), percent);
        return;
    }
    constexpr int width = 30;
    const int filled = percent * width / 100;
    std::string bar(static_cast<std::size_t>(filled), '=');
    bar.resize(width, ' ');
    std::fprintf(out_, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
    std::fflush(out_);
}
