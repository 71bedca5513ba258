#pragma once
// An audio file cannot be read or written: the message names the file and says what is
// wrong with it.

#include <stdexcept>
#include <string>

class AudioError : public std::runtime_error
{
public:
    explicit AudioError(const std::string& message) : std::runtime_error(message) {}
};
