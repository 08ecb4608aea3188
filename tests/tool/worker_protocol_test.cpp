// The messages between the tool and its workers: every message a 32-bit
// little-endian length and that many bytes, read back whole however the
// bytes arrive, and nothing handed out for a frame whose bytes have not all
// come; a result's body (outcome byte, text length, text, message) parsed
// back, and a malformed one refused.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/output_spool.h"
#include "batch/worker_protocol.h"

namespace {

using tool::FileResult;
using namespace std::string_literals;

// The 4 little-endian bytes of `value` as text, as the messages carry lengths.
std::string le32Text(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

std::string frame(const std::string& body) { return le32Text(static_cast<std::uint32_t>(body.size())) + body; }

// Each arrival added in turn, and after each the messages it completed.
std::vector<std::string> readAll(const std::vector<std::string>& arrivals) {
    // One reader serves all arrivals, since a frame begun in one may end in a later one.
    tool::MessageReader reader;
    std::vector<std::string> messages;
    for (const std::string& bytes : arrivals) {
        // One arrival may complete several frames or none, so next() is called until it returns
        // nullopt. Each body is a view and is copied into a string before the reader is used
        // again.
        reader.add(bytes);
        while (std::optional<std::string_view> body = reader.next()) messages.emplace_back(*body);
    }
    return messages;
}

std::vector<std::string> bytewise(const std::string& bytes) {
    std::vector<std::string> pieces;
    for (char c : bytes) pieces.emplace_back(1, c);
    return pieces;
}

// The last piece may be shorter, as substr stops at the end. A size of 0 would never advance the
// loop.
std::vector<std::string> inPieces(const std::string& bytes, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += size) pieces.push_back(bytes.substr(at, size));
    return pieces;
}

struct FramingCase {
    const char* label;
    std::vector<std::string> arrivals;
    std::vector<std::string> messages;
};

TEST(WorkerMessages, FramesAreReadWholeHoweverTheyArrive) {
    const std::string path = "scans/a b.tif";
    const std::string odd = "line\none\0two\xff"s;
    const std::string large(5 * 1024 * 1024 + 3, 'z');
    const FramingCase cases[] = {
        {"a short message", {"\x07\x00\x00\x00" "a/b.tif"s}, {"a/b.tif"}},
        {"an empty message", {"\x00\x00\x00\x00"s}, {""}},
        {"newlines, NULs and high bytes", {frame(odd)}, {odd}},
        {"two messages in one arrival", {frame(path) + frame("c.tif")}, {path, "c.tif"}},
        {"a message a byte at a time", bytewise(frame(path)), {path}},
        {"a long message in 64 KiB pieces", inPieces(frame(large), 64 * 1024), {large}},
        {"a message, and the next split across arrivals",
         {frame("x") + "\x05\x00"s, "\x00\x00" "ab"s, "cde"},
         {"x", "abcde"}},
        {"a length cut short", {"\x05\x00"s}, {}},
        {"a length that promises more than comes", {le32Text(10) + "abc"}, {}},
        {"a length of 4 GiB and a few bytes", {le32Text(0xFFFFFFFF) + "abc"}, {}},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(readAll(c.arrivals), c.messages);
    }
}

TEST(WorkerMessages, PathMessagesAreFramedAsTheReaderReadsThem) {
    std::string bytes;
    tool::appendPathMessage(bytes, "a.tif");
    tool::appendPathMessage(bytes, "");
    // Both calls append to the same buffer, and the empty path still gets its four length bytes.
    EXPECT_EQ(bytes, "\x05\x00\x00\x00" "a.tif" "\x00\x00\x00\x00"s);
}

struct ResultCase {
    const char* label;
    std::string body;
    std::optional<FileResult> result;  // nullopt: malformed
};

TEST(WorkerMessages, ResultBodiesParseBackOrAreRefused) {
    const ResultCase cases[] = {
        {"text and message", "\x03"s + le32Text(3) + "abc" + "oops", FileResult{3, "abc", "oops"}},
        {"neither text nor message", "\x00"s + le32Text(0), FileResult{tool::kOutcomeFailed, "", ""}},
        {"text to the end", "\x01"s + le32Text(2) + "hi", FileResult{1, "hi", ""}},
        {"tallies after the outcome's high bit", "\x83\x02"s + le32Text(5) + le32Text(70000) + le32Text(2) + "hi",
         FileResult{3, "hi", "", nullptr, {5, 70000}}},
        {"fewer tallies than it says", "\x83\x03"s + le32Text(5) + le32Text(0), std::nullopt},
        {"shorter than its outcome and length", "\x00\x01\x00"s, std::nullopt},
        {"an outcome past the most a table holds", std::string(1, static_cast<char>(tool::kMostOutcomes)) + le32Text(0),
         std::nullopt},
        {"a text longer than the body", "\x00"s + le32Text(4) + "abc", std::nullopt},
        {"a text length of 4 GiB", "\x00"s + le32Text(0xFFFFFFFF) + "abc", std::nullopt},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<FileResult> parsed = tool::parseResult(c.body);
        ASSERT_EQ(parsed.has_value(), c.result.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->outcome, c.result->outcome);
        EXPECT_EQ(parsed->out, c.result->out);
        EXPECT_EQ(parsed->error, c.result->error);
        EXPECT_EQ(parsed->tallies, c.result->tallies);
    }
}

// A piece of a file's text travels with the ending a cut there needs, any
// bytes in either; a piece is never read as a result, and a piece too
// short for its own length is none.
TEST(WorkerMessages, PiecesCarryTheirTextAndItsEnding) {
    const std::string odd = "a\0b\xff\n"s;
    struct Case {
        std::string text, ending;
    } cases[] = {{"{\"ifds\": [", "]}"}, {odd, odd + odd}, {"", ""}, {std::string(70000, 't'), ""}};
    std::string bytes;
    for (const Case& c : cases) tool::appendPieceMessage(bytes, c.text, c.ending);
    tool::appendResultMessage(bytes, FileResult{1, "rest", ""});
    const std::vector<std::string> bodies = readAll(inPieces(bytes, 7));
    ASSERT_EQ(bodies.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<tool::Piece> piece = tool::pieceOf(bodies[i]);
        ASSERT_TRUE(piece) << i;
        EXPECT_EQ(piece->text, cases[i].text);
        EXPECT_EQ(piece->ending, cases[i].ending);
        EXPECT_FALSE(tool::parseResult(bodies[i]));
    }
    EXPECT_FALSE(tool::pieceOf(bodies[4]));
    ASSERT_TRUE(tool::parseResult(bodies[4]));
    EXPECT_EQ(tool::parseResult(bodies[4])->out, "rest");
    EXPECT_FALSE(tool::pieceOf("\xff"s + le32Text(9) + "abc"));
    EXPECT_FALSE(tool::pieceOf("\xff\x01"s));
}

// A result whose text went to the spool travels whole: its spilled start,
// then the rest.
TEST(WorkerMessages, ResultsTravelWholeSpilledTextIncluded) {
    tool::OutputSpool spool;
    std::string start(2 * 1024 * 1024, 's');
    spool.text = start;
    spool.settle();
    ASSERT_NE(spool.spilled(), nullptr);
    const FileResult results[] = {
        {2, "a.tif: skipped\n", ""},
        {tool::kOutcomeFailed, "", "not a TIFF file"},
        {1, "the rest\n", "", spool.spilled(), {0, 3, 1}},
    };
    std::string bytes;
    for (const FileResult& result : results) tool::appendResultMessage(bytes, result);

    std::vector<std::string> bodies = readAll(inPieces(bytes, 1000));
    ASSERT_EQ(bodies.size(), 3u);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        std::optional<FileResult> parsed = tool::parseResult(bodies[i]);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->outcome, results[i].outcome);
        EXPECT_EQ(parsed->error, results[i].error);
        EXPECT_EQ(parsed->tallies, results[i].tallies);
        EXPECT_EQ(parsed->spilledOut, nullptr);
    }
    EXPECT_TRUE(tool::parseResult(bodies[2])->out == start + "the rest\n");
}

}  // namespace
