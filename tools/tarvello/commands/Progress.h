#pragma once
// Shows how far a long job has come on standard error: a bar that redraws itself on a
// terminal, a plain percentage line every 10 % otherwise, nothing when quiet.
//
// A batch has one display for all its files: each file reports through a share of it, on
// its own thread, and moves the bar by that file's part.

#include "tools/tarvello/analysis/ProgressReport.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class Progress : public ProgressReport
{
public:
    enum class Style
    {
        bar,
        percentage,
        quiet
    };

    // The style for standard error: bar on a terminal, percentage otherwise.
    static Style styleFor(bool quiet);

    Progress(std::string label, int64_t total, Style style, std::FILE* out = stderr);

    // A batch display for `files` files; each file's share counts for the same part.
    static Progress forBatch(std::string label, std::size_t files, Style style,
                             std::FILE* out = stderr);
    // One file's share of `batch`, `total` being that file's own count. A share that ends
    // unfinished (its file failed) counts as done.
    Progress(Progress& batch, int64_t total);
    ~Progress() override;

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void setTotal(int64_t total) override; // before the first update
    void update(int64_t done) override;    // cheap when the shown value does not change
    void finish() override;                // shows 100 % and ends the line

    // A line of text among the display's lines, in every style (any thread of a batch); the
    // names in it may come from outside, so it is shown as Utf8Text::printable.
    void note(const std::string& line);

private:
    static constexpr int64_t unitsPerFile = 1000;

    void advance(int64_t units); // a share moved on: the batch's part of update()
    void show(int percent);

    std::string label_;
    int64_t total_;
    Style style_;
    std::FILE* out_;
    int shown_ = -1;
    bool finished_ = false;
    Progress* batch_ = nullptr; // a share: the display it reports to
    int64_t unitsReported_ = 0; // a share: what the display has counted of it
    int64_t unitsDone_ = 0;     // a batch display: the shares' units so far
    std::mutex mutex_;          // a batch display: shares report from their threads
};
