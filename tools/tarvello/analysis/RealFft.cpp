/*
 * Owns the aligned buffers and the plan of a single-precision FFT: callers fill the input, run,
 * then read the output.
 */
#include "tools/tarvello/analysis/RealFft.h"

#include <fftw3.h>
#include <mutex>

namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

RealFft::RealFft(std::size_t size) : size_(size)
{
    input_ = static_cast<float*>(fftwf_malloc(sizeof(float) * size));
    output_ =
        static_cast<std::complex<float>*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1)));
    // The plan keeps both buffer addresses, so they are allocated before it and never replaced.
    const std::lock_guard<std::mutex> lock(plannerLock());
    plan_ = fftwf_plan_dft_r2c_1d(static_cast<int>(size), input_,
                                  reinterpret_cast<fftwf_complex*>(output_), FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    {
        // Destroying needs the planner's lock too; the inner block releases it before the buffers
        // are freed.
        const std::lock_guard<std::mutex> lock(plannerLock());
        fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    }
    fftwf_free(output_);
    fftwf_free(input_);
}

void RealFft::run()
{
    fftwf_execute(static_cast<fftwf_plan>(plan_));
}
