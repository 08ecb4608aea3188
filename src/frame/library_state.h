// The library's one process-wide state: the open file and every value that
// one export leaves for the next. No other instance is ever made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/file_stream.h"

namespace taglens {

// The entry decoded last.
struct CurrentEntry {
    std::uint32_t tag;
    std::uint32_t type;
    std::int32_t count;    // compared as a signed value throughout
    std::uint32_t value;   // the raw value field
};

// Values captured from six baseline tags as entries pass.
struct ImageFacts {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t stripOffset;
    std::uint32_t stripByteCount;
    std::uint32_t xResolution;
    std::uint32_t yResolution;
};

// A text holds at most 2047 characters and its NUL. Three more NULs follow,
// so a scan in 16-bit units (SysReAllocString) stops inside the buffer.
constexpr std::size_t kTextCapacity = 2047;
constexpr std::size_t kTextBufferSize = kTextCapacity + 4;

struct LibraryState {
    FileStream file;
    std::uint32_t firstIfdOffset;
    std::int32_t currentEntryCount;
    std::uint32_t lastLink;
    std::int32_t ifdCount;
    CurrentEntry currentEntry;
    char textBuffer[kTextBufferSize];
    ImageFacts imageFacts;
};

extern LibraryState libraryState;

// Clears the per-file values. Keeps the file and the text buffer.
void resetState();

// Closes a file left open, so a new open never leaks one. Returns false
// only when a file was open and its close failed.
bool closeOpenFile();

}  // namespace taglens
