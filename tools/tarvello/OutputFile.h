#pragma once
// A file that appears under its name only when complete: it is created under a temporary
// name in the same folder and renamed over the target by commit(). Destroying an
// uncommitted OutputFile removes the temporary file.

#include <string>

class OutputFile
{
public:
    explicit OutputFile(const std::string& path); // creates the temporary; throws RunError
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    int descriptor() const { return descriptor_; }

    // Hands the descriptor to someone who closes it (libsndfile, cairo's writer).
    int releaseDescriptor();

    void commit(); // closes if still open, renames into place; throws RunError

    // Writes the whole of `bytes` and commits.
    void writeAll(const std::string& bytes);

private:
    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};
