// `taglens list`: the header and every entry of every IFD of each file.
// Each IFD is written into the file's text as it is read, and the text of
// a long listing moves to a temporary file as it grows (batch/output_spool.h),
// so a file of many pages costs little memory. A file that fails part-way
// prints none of its listing, only the reason, so the text is handed on
// only once the whole file has been read. An IFD that lies past or is cut
// by the end of the file is listed as the library reads it, with a warning.
#include "batch/output_spool.h"
#include "cli/commands.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "reading/ifd_end_warnings.h"
#include "reading/listing.h"

namespace tool {
namespace {

// Passes the listing to a writer, letting the spool take the text after
// each IFD, and to the watch on IFDs past the end of the file.
template <typename Writer>
class SpoolingWriter final : public ListingVisitor {
public:
    SpoolingWriter(Writer& writer, OutputSpool& spool, IfdEndWatch& watch)
        : writer_(writer), spool_(spool), watch_(watch) {}
    void header(const Header& header) override {
        writer_.header(header);
        watch_.header(header);
    }
    void ifd(const Ifd& ifd) override {
        writer_.ifd(ifd);
        watch_.ifd(ifd);
        spool_.settle();
    }

private:
    Writer& writer_;
    OutputSpool& spool_;
    IfdEndWatch& watch_;
};

// Text keeps its warnings to stderr; JSON has them in the object too.
void finishWith(ListingTextWriter& writer, const std::vector<std::string>&) { writer.finish(); }
void finishWith(ListingJsonWriter& writer, const std::vector<std::string>& warnings) { writer.finish(warnings); }

// A listing that was read whole is done, with a warning on stderr (and in
// the JSON) for an IFD past or cut by the end of the file.
template <typename Writer>
FileResult listWith(const std::string& path, Writer& writer, OutputSpool& spool) {
    IfdEndWatch watch(path);
    SpoolingWriter<Writer> spooling(writer, spool, watch);
    std::string error = visitListing(path, spooling);
    if (!error.empty()) return FileResult{Outcome::kFailed, "", error, nullptr};
    std::vector<std::string> warnings = watch.warnings();
    finishWith(writer, warnings);
    return FileResult{Outcome::kDone, std::move(spool.text), warningMessage(warnings), spool.spilled()};
}

}  // namespace

int runList(const ListOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kBlocks);
    const OutputStyle style = command.style;
    command.work = [style](const std::string& path) {
        OutputSpool spool;
        if (style == OutputStyle::kBlocks) {
            ListingTextWriter writer(path, spool.text);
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
