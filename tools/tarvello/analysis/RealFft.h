#pragma once
// A forward real FFT of one size in single precision (FFTW), with its buffers. FFTW's planner
// is not thread-safe and a batch measures several files at once: planning takes a lock.

#include <complex>
#include <cstddef>
#include <memory>

class RealFft
{
public:
    explicit RealFft(std::size_t size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    std::size_t size() const { return size_; }
    float* input() { return input_; }                             // size() samples
    const std::complex<float>* output() const { return output_; } // size() / 2 + 1 bins
    void run();

private:
    std::size_t size_;
    float* input_;
    std::complex<float>* output_;
    void* plan_;
};
