// Framing of the worker messages. A result's body is the outcome byte, the
// stdout text's length (32 bits, little-endian), the stdout text, and the
// stderr message as the rest; a piece's is a mark no outcome has and the
// text.
#include "batch/worker_protocol.h"

#include <cstdint>

namespace tool {
namespace {

constexpr std::size_t kLengthBytes = 4;
// The first byte of a piece's body, where a result's holds its outcome.
constexpr std::uint8_t kPieceMark = 0xFF;
static_assert(kPieceMark > kLastOutcome);
constexpr std::uint64_t kLargestBody = 0xFFFFFFFF;
constexpr const char* kTooLongForWorker =
    "the output is 4 GiB or more, too long to pass from a worker process (run without --jobs)";

void appendLength(std::string& into, std::size_t length) {
    auto value = static_cast<std::uint32_t>(length);
    for (int shift = 0; shift < 32; shift += 8) into.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::size_t readLength(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

}  // namespace

void appendPathMessage(std::string& into, std::string_view path) {
    appendLength(into, path.size());
    into.append(path);
}

void appendResultMessage(std::string& into, const FileResult& result) {
    // A length past 32 bits would wrap and garble every message after it.
    std::uint64_t outSize = result.out.size() + (result.spilledOut ? result.spilledOut->size() : 0);
    if (1 + kLengthBytes + outSize + result.error.size() > kLargestBody) {
        appendResultMessage(into, FileResult{Outcome::kFailed, "", kTooLongForWorker, nullptr});
        return;
    }
    if (result.spilledOut) {
        // A text too long to hold is held all the same for the message;
        // only a run without workers prints it piece by piece.
        FileResult whole{result.outcome, "", result.error, nullptr};
        if (!result.spilledOut->readInto(whole.out)) {
            whole = FileResult{Outcome::kFailed, "", kSpillUnreadable, nullptr};
        } else {
            whole.out += result.out;
        }
        appendResultMessage(into, whole);
        return;
    }
    appendLength(into, 1 + kLengthBytes + result.out.size() + result.error.size());
    into.push_back(static_cast<char>(result.outcome));
    appendLength(into, result.out.size());
    into.append(result.out);
    into.append(result.error);
}

void appendPieceMessage(std::string& into, std::string_view text) {
    appendLength(into, 1 + text.size());
    into.push_back(static_cast<char>(kPieceMark));
    into.append(text);
}

std::optional<std::string_view> pieceOf(std::string_view body) {
    if (body.empty() || static_cast<std::uint8_t>(body[0]) != kPieceMark) return std::nullopt;
    return body.substr(1);
}

void MessageReader::add(std::string_view bytes) {
    // Drop what has been read before growing, so the buffer holds at most
    // one partial message and what arrived with it.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<std::string_view> MessageReader::next() {
    std::string_view rest(buffer_);
    rest.remove_prefix(start_);
    if (rest.size() < kLengthBytes) return std::nullopt;
    std::size_t length = readLength(rest);
    if (rest.size() - kLengthBytes < length) return std::nullopt;
    start_ += kLengthBytes + length;
    return rest.substr(kLengthBytes, length);
}

std::optional<FileResult> parseResult(std::string_view body) {
    if (body.size() < 1 + kLengthBytes) return std::nullopt;
    auto outcome = static_cast<std::uint8_t>(body[0]);
    std::size_t outLength = readLength(body.substr(1));
    body.remove_prefix(1 + kLengthBytes);
    if (outcome > kLastOutcome || outLength > body.size()) return std::nullopt;
    FileResult result;
    result.outcome = static_cast<Outcome>(outcome);
    result.out = std::string(body.substr(0, outLength));
    result.error = std::string(body.substr(outLength));
    return result;
}

}  // namespace tool
