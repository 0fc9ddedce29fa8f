#pragma once

#include <stdexcept>

// Raised when a decoder buffer index falls outside its fixed size. The chunk
// decoder catches it, logs its message and drops the rest of the chunk.
class RangeCheckError : public std::runtime_error
{
public:
    RangeCheckError() : std::runtime_error("Range check error") {}
};
