#pragma once
// Shows how far a long job has come on standard error: a bar that redraws itself on a
// terminal, a plain percentage line every 10 % otherwise, nothing when quiet.

#include <cstdint>
#include <cstdio>
#include <string>

class Progress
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

    void update(int64_t done); // cheap when the shown value does not change
    void finish();             // shows 100 % and ends the line

private:
    void show(int percent);

    std::string label_;
    int64_t total_;
    Style style_;
    std::FILE* out_;
    int shown_ = -1;
    bool finished_ = false;
};
