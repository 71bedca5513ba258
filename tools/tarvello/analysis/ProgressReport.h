#pragma once
// Where a long job says how far it has come; whoever runs the job decides whether and how it
// is shown.

#include <cstdint>

class ProgressReport
{
public:
    virtual ~ProgressReport() = default;
    virtual void setTotal(int64_t total) = 0; // before the first update
    virtual void update(int64_t done) = 0;
    virtual void finish() = 0;
};

// For a job whose progress nobody watches.
class NoProgress : public ProgressReport
{
public:
    void setTotal(int64_t) override {}
    void update(int64_t) override {}
    void finish() override {}
};
