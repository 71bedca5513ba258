#pragma once
// The analysis cannot be done on the audio it was given. The message says what is wrong
// with the audio, to follow its name ("is too short to analyse ..."): the caller knows what
// the audio is called and puts that in front.

#include <stdexcept>
#include <string>

class AnalysisError : public std::runtime_error
{
public:
    explicit AnalysisError(const std::string& message) : std::runtime_error(message) {}
};
