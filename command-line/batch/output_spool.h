// A file's stdout text that can be longer than is worth holding: the
// listing of a file of 100,000 pages is hundreds of megabytes. Where the
// output's order lets it, the text goes straight on to stdout as it is made
// (a stream the batch gives); elsewhere it is gathered in memory and, past
// a megabyte, moved piece by piece to an anonymous temporary file (the
// platform's openSpoolFile), which the batch output reads back in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/temporary_files.h"

namespace tool {

// Makes the temporary file a spool moves its text to; null when none can
// be had.
using SpoolFileOpener = std::function<std::FILE*()>;

// The first part of a long text, in a temporary file that goes when this
// does.
class SpilledText {
public:
    // Takes `file`, an empty file open for reading and writing, and closes
    // it with this. Null when `file` is.
    static std::shared_ptr<SpilledText> over(std::FILE* file);
    ~SpilledText();
    SpilledText(const SpilledText&) = delete;
    SpilledText& operator=(const SpilledText&) = delete;

    bool append(std::string_view text);
    // Hands the text to `take` from its start, in pieces; false when it
    // cannot be read back whole.
    bool read(const std::function<void(std::string_view)>& take) const;
    // Appends the whole text to `into`; false when it cannot be read back.
    bool readInto(std::string& into) const;
    std::uint64_t size() const { return size_; }

private:
    explicit SpilledText(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    std::uint64_t size_ = 0;
};

// The text that ends a file's text cut where it now stands, for the
// reason `why`: what closes what the text has left open (a JSON object and
// its brackets), with the file marked as cut and its reason, in the text's
// own format. The writer of the text gives it, for the batch knows no
// format.
using CutEnding = std::function<std::string(std::string_view why)>;

// Takes a file's text as it is made, for stdout, with the ending it would
// need were no more of it to come (empty unless the spool was asked for
// one).
using TextStream = std::function<void(std::string_view text, std::string_view ending)>;

// Where a writer puts a file's text: `text`, which settle() hands to the
// stream when there is one, and else empties into a SpilledText once it
// has grown past a megabyte. Should no temporary file be had, or a write
// to it fail, the text stays in memory: it costs memory but nothing is
// lost.
class OutputSpool {
public:
    // The temporary file comes from `openFile` when the text first grows
    // past a megabyte.
    explicit OutputSpool(SpoolFileOpener openFile = openSpoolFile) : openFile_(std::move(openFile)) {}
    // The text goes on to `stream` as it settles; with a `cutReason`, each
    // piece goes with the ending that a cut for that reason would need.
    explicit OutputSpool(TextStream stream, std::string cutReason = {})
        : stream_(std::move(stream)), cutReason_(std::move(cutReason)) {}

    std::string text;
    // Set by the writer of `text` for as long as it writes: how a cut
    // ends the text at the point where it settles.
    CutEnding cutEnding;

    // Call between pieces of the text (an IFD, say).
    void settle();
    // The bytes of the whole text so far: streamed, moved out or held.
    std::uint64_t size() const { return streamed_ + text.size() + (spilled_ ? spilled_->size() : 0); }
    // The part moved out so far, or null; `text` is what follows it.
    std::shared_ptr<SpilledText> spilled() const { return spilled_; }

private:
    SpoolFileOpener openFile_;
    TextStream stream_;
    std::string cutReason_;
    std::uint64_t streamed_ = 0;
    std::shared_ptr<SpilledText> spilled_;
    bool spillFailed_ = false;
};

}  // namespace tool
