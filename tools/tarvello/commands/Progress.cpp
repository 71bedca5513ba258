/*
 * Work done becomes a percentage here, and something is written only when the step shown changes.
 * A share draws nothing itself: its update() scales its own count to thousandths and passes the
 * increase to the batch's advance(), which adds the shares up and runs update() on the batch.
 * advance() and note() hold the batch's mutex while they call update() or show() on it, so those
 * two must not lock it again.
 */
#include "tools/tarvello/commands/Progress.h"

#include "tools/tarvello/audio/Utf8Text.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

Progress::Style Progress::styleFor(bool quiet)
{
    if (quiet)
        return Style::quiet;
    return isatty(fileno(stderr)) ? Style::bar : Style::percentage;
}

// The label names files from outside, so it is escaped as every other line is.
Progress::Progress(std::string label, int64_t total, Style style, std::FILE* out)
    : label_(Utf8Text::printable(label)), total_(std::max<int64_t>(total, 1)), style_(style),
      out_(out)
{
}

Progress Progress::forBatch(std::string label, std::size_t files, Style style, std::FILE* out)
{
    return Progress(std::move(label), static_cast<int64_t>(files) * unitsPerFile, style, out);
}

Progress::Progress(Progress& batch, int64_t total)
    : total_(std::max<int64_t>(total, 1)), style_(batch.style_), out_(batch.out_), batch_(&batch)
{
}

Progress::~Progress()
{
    if (batch_ && style_ != Style::quiet && unitsReported_ < unitsPerFile)
        batch_->advance(unitsPerFile - unitsReported_);
}

void Progress::setTotal(int64_t total)
{
    total_ = std::max<int64_t>(total, 1);
}

void Progress::update(int64_t done)
{
    if (style_ == Style::quiet || finished_)
        return;
    if (batch_)
    {
        // Only an increase is passed on, so a count that goes back leaves the batch's sum alone.
        // With a total of 200, 50 done makes 250 units.
        const int64_t units = std::clamp<int64_t>(done * unitsPerFile / total_, 0, unitsPerFile);
        if (units > unitsReported_)
        {
            batch_->advance(units - unitsReported_);
            unitsReported_ = units;
        }
        return;
    }
    const int percent = static_cast<int>(std::clamp<int64_t>(done * 100 / total_, 0, 100));
    const int step = style_ == Style::bar ? 1 : 10;
    // shown_ starts at -1, and -1 / 10 is 0 in integer division, so without the second test the
    // percentage style would leave out its 0 % line.
    if (percent / step == shown_ / step && shown_ >= 0)
        return;
    show(percent / step * step);
}

void Progress::finish()
{
    if (style_ == Style::quiet || finished_)
        return;
    if (batch_)
    {
        update(total_);
        finished_ = true;
        return;
    }
    if (shown_ != 100)
        show(100);
    if (style_ == Style::bar)
        std::fputc('\n', out_);
    std::fflush(out_);
    finished_ = true;
}

void Progress::advance(int64_t units)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // With two files the total is 2000, so even a full 2000 units go on as 1999, which is 99 %.
    unitsDone_ += units;
    // The last file's end is the batch's finish(), which ends the bar's line.
    update(std::min(unitsDone_, total_ - 1));
}

void Progress::note(const std::string& line)
{
    if (batch_)
        return batch_->note(line);
    const std::lock_guard<std::mutex> lock(mutex_);
    const bool redraw = style_ == Style::bar && shown_ >= 0 && !finished_;
    if (redraw)
        std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", Utf8Text::printable(line).c_str());
    if (redraw)
    {
        const int percent = shown_;
        shown_ = -1;
        show(percent);
    }
    std::fflush(out_);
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
