// `taglens list`: the header and every entry of every IFD of each file.
// Each IFD is written into the file's text as it is read, and the text of
// a long listing moves to a temporary file as it grows (batch/output_spool.h),
// so a file of many pages costs little memory. A file that fails part-way
// prints none of its listing, only the reason, so the text is handed on
// only once the whole file has been read.
#include "batch/output_spool.h"
#include "cli/commands.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "reading/listing.h"

namespace tool {
namespace {

// Passes the listing to a writer, letting the spool take the text after
// each IFD.
template <typename Writer>
class SpoolingWriter final : public ListingVisitor {
public:
    SpoolingWriter(Writer& writer, OutputSpool& spool) : writer_(writer), spool_(spool) {}
    void header(const Header& header) override { writer_.header(header); }
    void ifd(const Ifd& ifd) override {
        writer_.ifd(ifd);
        spool_.settle();
    }

private:
    Writer& writer_;
    OutputSpool& spool_;
};

template <typename Writer>
FileResult listWith(const std::string& path, Writer& writer, OutputSpool& spool) {
    SpoolingWriter<Writer> spooling(writer, spool);
    std::string error = visitListing(path, spooling);
    if (!error.empty()) return FileResult{Outcome::kFailed, "", error, nullptr};
    writer.finish();
    return FileResult{Outcome::kDone, std::move(spool.text), "", spool.spilled()};
}

}  // namespace

int runList(const ListOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kBlocks);
    command.csvHeader = kListCsvHeader;
    const OutputStyle style = command.style;
    const bool escapeNames = options.batch.terminalOutput;
    command.work = [style, escapeNames](const std::string& path) {
        OutputSpool spool;
        if (style == OutputStyle::kBlocks) {
            ListingTextWriter writer(path, escapeNames, spool.text);
            return listWith(path, writer, spool);
        }
        if (style == OutputStyle::kCsv) {
            ListingCsvWriter writer(path, spool.text);
            return listWith(path, writer, spool);
        }
        ListingJsonWriter writer(path, style, spool.text);
        FileResult result = listWith(path, writer, spool);
        if (result.outcome == Outcome::kFailed) result.out = jsonRecord(errorJson(path, result.error), style);
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
