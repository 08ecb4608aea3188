// The spool behind long listings: a short text stays in memory; a long one
// moves to the temporary file as it grows, so that what is held stays
// under a megabyte, and reads back whole and in order; a temporary file
// that cannot be had or written keeps the text in memory, nothing lost;
// one that cannot be read back says so. A spool that streams hands each
// piece on with the ending a cut there needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/output_spool.h"
#include "temp_file.h"

namespace {

using tool::OutputSpool;

constexpr std::size_t kMegabyte = 1024 * 1024;

enum class SpoolFile {
    kPlatform,   // the platform's temporary file, as the tool uses
    kNone,       // no temporary file can be made
    kReadOnly,   // a file every write to fails
    kWriteOnly,  // a file that takes the text and cannot give it back
};

enum class Expect {
    kInMemory,    // nothing in the file; all of the text held
    kInFile,      // most of it in the file, less than a megabyte held
    kUnreadable,  // in the file, and reading it back fails
};

struct SpoolCase {
    const char* label;
    SpoolFile file;
    std::size_t pieces;      // appended one after another, settled after each (an IFD each)
    std::size_t pieceBytes;
    Expect expect;
};

tool::SpoolFileOpener openerFor(SpoolFile file, const std::string& scratchPath) {
    switch (file) {
        case SpoolFile::kPlatform: return tool::openSpoolFile;
        case SpoolFile::kNone: return [] { return static_cast<std::FILE*>(nullptr); };
        case SpoolFile::kReadOnly: return [scratchPath] { return std::fopen(scratchPath.c_str(), "rb"); };
        case SpoolFile::kWriteOnly: return [scratchPath] { return std::fopen(scratchPath.c_str(), "wb"); };
    }
    return nullptr;
}

TEST(OutputSpool, HoldsShortTextsAndMovesLongOnesToItsFile) {
    const SpoolCase cases[] = {
        {"a short text", SpoolFile::kPlatform, 10, 100, Expect::kInMemory},
        {"just under a megabyte", SpoolFile::kPlatform, 1, kMegabyte - 1, Expect::kInMemory},
        {"a long text in many pieces", SpoolFile::kPlatform, 60, 100 * 1024, Expect::kInFile},
        {"one piece of several megabytes", SpoolFile::kPlatform, 1, 5 * kMegabyte, Expect::kInFile},
        {"a long text, no temporary file", SpoolFile::kNone, 30, 100 * 1024, Expect::kInMemory},
        {"a long text, every write failing", SpoolFile::kReadOnly, 30, 100 * 1024, Expect::kInMemory},
        {"a long text that cannot be read back", SpoolFile::kWriteOnly, 30, 100 * 1024, Expect::kUnreadable},
    };
    for (const SpoolCase& c : cases) {
        SCOPED_TRACE(c.label);
        tifftest::TempFile scratch({}, ".spool");
        OutputSpool spool(openerFor(c.file, scratch.path()));
        std::string written;
        std::size_t mostHeld = 0;
        for (std::size_t i = 0; i < c.pieces; ++i) {
            std::string piece(c.pieceBytes, static_cast<char>('a' + i % 26));
            piece.back() = '\n';
            spool.text += piece;
            written += piece;
            spool.settle();
            mostHeld = std::max(mostHeld, spool.text.size());
        }

        std::string whole;
        const bool readBack = !spool.spilled() || spool.spilled()->readInto(whole);
        whole += spool.text;
        switch (c.expect) {
            case Expect::kInMemory:
                EXPECT_TRUE(readBack);
                EXPECT_EQ(spool.text.size(), written.size());
                EXPECT_TRUE(whole == written);
                break;
            case Expect::kInFile:
                ASSERT_NE(spool.spilled(), nullptr);
                EXPECT_TRUE(readBack);
                EXPECT_LT(mostHeld, kMegabyte) << "held after settling";
                EXPECT_TRUE(whole == written) << "read back " << whole.size() << " of " << written.size() << " bytes";
                break;
            case Expect::kUnreadable:
                ASSERT_NE(spool.spilled(), nullptr);
                EXPECT_FALSE(readBack);
                break;
        }
    }
}

// The batch output reads a spilled text in pieces, and a reading does not
// stop the spool taking more after it.
TEST(OutputSpool, ReadsBackInPiecesAndTakesMoreAfterAReading) {
    OutputSpool spool;
    std::string first(3 * kMegabyte, 'x');
    spool.text = first;
    spool.settle();
    ASSERT_NE(spool.spilled(), nullptr);
    std::size_t pieces = 0;
    std::string read;
    ASSERT_TRUE(spool.spilled()->read([&](std::string_view piece) {
        ++pieces;
        read.append(piece);
    }));
    EXPECT_GT(pieces, 1u);
    EXPECT_TRUE(read == first);

    std::string second(2 * kMegabyte, 'y');
    spool.text = second;
    spool.settle();
    std::string whole;
    ASSERT_TRUE(spool.spilled()->readInto(whole));
    EXPECT_TRUE(whole == first + second);
}

// A spool that streams hands each piece on with the ending a cut there
// needs, made for the spool's reason from the text as it then stands; a
// spool without a reason makes none.
TEST(OutputSpool, StreamsEachPieceWithTheEndingACutThereNeeds) {
    for (const std::string reason : {"the process ended", ""}) {
        SCOPED_TRACE(reason);
        std::vector<std::pair<std::string, std::string>> streamed;
        OutputSpool spool([&](std::string_view text, std::string_view ending) { streamed.emplace_back(text, ending); },
                          reason);
        // The ending names the reason and the text's length, as a writer's
        // ending depends on what it has written.
        spool.cutEnding = [&spool](std::string_view why) {
            return std::string(why) + " after " + std::to_string(spool.text.size());
        };
        const std::string piece(100 * 1024, 'p');
        spool.text = piece;
        spool.settle();
        spool.text += "short";
        spool.settle();  // held: too short to stream
        spool.text += piece;
        spool.settle();
        ASSERT_EQ(streamed.size(), 2u);
        EXPECT_TRUE(streamed[0].first == piece);
        EXPECT_TRUE(streamed[1].first == "short" + piece);
        const std::string after = reason.empty() ? "" : reason + " after ";
        EXPECT_EQ(streamed[0].second, reason.empty() ? "" : after + std::to_string(piece.size()));
        EXPECT_EQ(streamed[1].second, reason.empty() ? "" : after + std::to_string(piece.size() + 5));
        EXPECT_EQ(spool.size(), 2 * piece.size() + 5);
    }
}

}  // namespace
