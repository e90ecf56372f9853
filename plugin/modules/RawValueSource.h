#pragma once

#include <atomic>
#include <string>

// What holds every raw value of the pattern by ID, host parameters and values kept only in the pattern alike
// (the processor). The window finds it as the processor its parameter store belongs to.
class RawValueSource
{
public:
    virtual ~RawValueSource() = default;

    // nullptr for an ID that names no value.
    virtual std::atomic<float>* rawValueOf(const std::string& id) = 0;
};
