// The messages between the tool and its worker processes, as bytes. The
// parent sends paths; a worker answers each with a FileResult, in the
// order it got them, after the pieces of that file's text it sent as the
// text was made. Every message is a 32-bit little-endian length and
// that many bytes, so paths and output may hold any byte, newlines and
// NULs included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "batch/file_result.h"

namespace tool {

// Appends one framed message to `into`.
void appendPathMessage(std::string& into, std::string_view path);
void appendResultMessage(std::string& into, const FileResult& result);
// A piece of the text of the file a worker is on, sent as it is made,
// before that file's result (which holds the rest), with the text that
// ends the file's text should the worker end before that result (the
// ending a cut for kWorkerEnded needs, from OutputSpool).
void appendPieceMessage(std::string& into, std::string_view text, std::string_view ending);

// Why a file fails when its worker ends while on it.
constexpr const char* kWorkerEnded = "the worker process ended while on this file";

struct Piece {
    std::string_view text;
    std::string_view ending;
};

// A message from a worker that is a piece, not a result; nullopt also for
// a piece that is malformed.
std::optional<Piece> pieceOf(std::string_view body);

// Collects bytes as they arrive and hands out whole messages.
class MessageReader {
public:
    void add(std::string_view bytes);
    // The next whole message's body, if one has arrived; it stays valid
    // until the next add().
    std::optional<std::string_view> next();

private:
    std::string buffer_;
    std::size_t start_ = 0;  // where the next unread message begins
};

// A result message's body as a FileResult; nullopt when it is malformed.
std::optional<FileResult> parseResult(std::string_view body);

}  // namespace tool
