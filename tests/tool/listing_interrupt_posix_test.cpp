// Ctrl-C or SIGTERM stops a listing before its next IFD, whichever reader
// lists the file: the exports (little-endian classic) or the tool's own
// (big-endian, BigTIFF). The signal comes once the header is handed over;
// no IFD of the chain of three follows, and the listing says it was cut
// by the interrupt. Each case runs in a child process, where the
// interrupt, once caught, stays.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "exports/listing.h"
#include "platform/interrupts.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using tifftest::Form;

// Raises SIGTERM when the header comes, and counts the IFDs after it.
class InterruptAfterTheHeader final : public tool::ListingVisitor {
public:
    void header(const tool::Header&) override { raise(SIGTERM); }
    void ifd(const tool::Ifd&) override { ++ifds; }
    int ifds = 0;
};

// What the listing of `path` handed over and how it ended, on stderr.
[[noreturn]] void listInterrupted(const std::string& path) {
    tool::catchInterrupts(false);
    InterruptAfterTheHeader visitor;
    const tool::ListingEnd end = tool::visitListing(path, visitor, {}, tool::Inventory::kSubIfdsAndValues);
    std::fprintf(stderr, "ifds=%d truncated=%d interrupted=%d error=%s\n", visitor.ifds, end.truncated ? 1 : 0,
                 end.stoppedBy == tool::ListingBound::kInterrupted ? 1 : 0, end.error.c_str());
    std::exit(0);
}

TEST(ListingInterruptDeathTest, StopsBeforeTheNextIfdWhoeverReadsTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Form form : {Form{}, Form{true, false}, Form{false, true}, Form{true, true}}) {
        SCOPED_TRACE(std::string(form.bigEndian ? "MM" : "II") + (form.bigTiff ? " BigTIFF" : ""));
        tifftest::TempFile chain(tifftest::TiffBuilder(form)
                                     .ifd().shortValue(tifftest::kImageWidth, 1)
                                     .ifd().shortValue(tifftest::kImageWidth, 2)
                                     .ifd().shortValue(tifftest::kImageWidth, 3)
                                     .build());
        EXPECT_EXIT(listInterrupted(chain.path()), ::testing::ExitedWithCode(0),
                    "ifds=0 truncated=1 interrupted=1 error=\n");
    }
}

}  // namespace
