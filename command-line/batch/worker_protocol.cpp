// Framing of the worker messages. A result's body is the outcome byte, the
// stdout text's length (32 bits, little-endian), the stdout text, and the
// stderr message as the rest. A result with tallies has the outcome byte's
// high bit set, and after it the number of tallies (a byte) and each in 32
// bits. A piece's body is a mark no result begins with, the text's length
// (32 bits), the text, and its ending as the rest.
#include "batch/worker_protocol.h"

#include <algorithm>
#include <cstdint>

namespace tool {
namespace {

constexpr std::size_t kLengthBytes = 4;
constexpr std::uint8_t kWithTallies = 0x80;
// The first byte of a piece's body, where a result's holds its outcome,
// with the tallies' bit or without.
constexpr std::uint8_t kPieceMark = 0xFF;
static_assert((kMostOutcomes - 1) < (kPieceMark & ~kWithTallies));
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
    if (1 + kLengthBytes * (kMostTallies + 2) + outSize + result.error.size() > kLargestBody) {
        appendResultMessage(into, FileResult{kOutcomeFailed, "", kTooLongForWorker, nullptr});
        return;
    }
    if (result.spilledOut) {
        // A text too long to hold is held all the same for the message;
        // only a run without workers prints it piece by piece.
        FileResult whole{result.outcome, "", result.error, nullptr, result.tallies};
        if (!result.spilledOut->readInto(whole.out)) {
            whole = FileResult{kOutcomeFailed, "", kSpillUnreadable, nullptr};
        } else {
            whole.out += result.out;
        }
        appendResultMessage(into, whole);
        return;
    }
    const std::size_t tallies = std::min(result.tallies.size(), kMostTallies);
    const std::size_t tallyBytes = tallies == 0 ? 0 : 1 + kLengthBytes * tallies;
    appendLength(into, 1 + tallyBytes + kLengthBytes + result.out.size() + result.error.size());
    into.push_back(static_cast<char>(result.outcome | (tallies == 0 ? 0 : kWithTallies)));
    if (tallies > 0) {
        into.push_back(static_cast<char>(tallies));
        for (std::size_t i = 0; i < tallies; ++i) appendLength(into, result.tallies[i]);
    }
    appendLength(into, result.out.size());
    into.append(result.out);
    into.append(result.error);
}

void appendPieceMessage(std::string& into, std::string_view text, std::string_view ending) {
    appendLength(into, 1 + kLengthBytes + text.size() + ending.size());
    into.push_back(static_cast<char>(kPieceMark));
    appendLength(into, text.size());
    into.append(text);
    into.append(ending);
}

std::optional<Piece> pieceOf(std::string_view body) {
    // A piece too short for its length is no piece: as a result it is malformed.
    if (body.size() < 1 + kLengthBytes || static_cast<std::uint8_t>(body[0]) != kPieceMark) return std::nullopt;
    body.remove_prefix(1);
    const std::size_t length = readLength(body);
    body.remove_prefix(kLengthBytes);
    if (length > body.size()) return std::nullopt;
    return Piece{body.substr(0, length), body.substr(length)};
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
    if (body.empty()) return std::nullopt;
    auto outcome = static_cast<std::uint8_t>(body[0]);
    body.remove_prefix(1);
    FileResult result;
    if ((outcome & kWithTallies) != 0) {
        outcome &= ~kWithTallies;
        if (body.empty()) return std::nullopt;
        const std::size_t tallies = static_cast<std::uint8_t>(body[0]);
        body.remove_prefix(1);
        if (body.size() < kLengthBytes * tallies) return std::nullopt;
        for (std::size_t i = 0; i < tallies; ++i) {
            result.tallies.push_back(static_cast<std::uint32_t>(readLength(body)));
            body.remove_prefix(kLengthBytes);
        }
    }
    if (body.size() < kLengthBytes) return std::nullopt;
    std::size_t outLength = readLength(body);
    body.remove_prefix(kLengthBytes);
    if (outcome >= kMostOutcomes || outLength > body.size()) return std::nullopt;
    result.outcome = outcome;
    result.out = std::string(body.substr(0, outLength));
    result.error = std::string(body.substr(outLength));
    return result;
}

}  // namespace tool
