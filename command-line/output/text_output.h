// The human-readable output of `list`, `size` and `fix`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_model.h"
#include "repair/repair.h"
#include "exports/size_reading.h"

namespace tool {

// Writes a file's listing as text into `out` while it is read: the
// header, then each IFD as a table of aligned columns (tag, name, type,
// count, data offset, value), value lines continued under the value; its
// sub-IFDs follow it, each headed with its path ("IFD 1 / EXIF").
// Column widths are an IFD's own, so each IFD is written as it arrives.
class ListingTextWriter final : public ListingVisitor {
public:
    // `escapeNames`: the output is a terminal, so the file's name is shown
    // with its control characters escaped.
    ListingTextWriter(const std::string& path, bool escapeNames, std::string& out);
    void header(const Header& header) override;
    void ifd(const Ifd& ifd) override;
    // Ends the listing ("no IFDs" when there was none); `truncatedAfter`
    // when it stopped at `bound` (its option, say) after that many entries.
    void finish(std::optional<std::uint64_t> truncatedAfter = std::nullopt, std::string_view bound = "--max-entries");
    // The last line of a listing cut after `listedEntries` entries, written
    // whole, for `why`: "  stopped after N entries (WHY)".
    static std::string cutEnding(std::uint64_t listedEntries, std::string_view why);

    // The names an entry's row shows.
    struct RowNames {
        std::string_view name;
        std::string_view type;  // empty for a type without a name: its number is shown
        std::string meaning;    // after the value: " (LZW)", or empty
    };

private:
    void table(const std::vector<Entry>& entries, tiff::TagSpace space);
    void subIfd(const Ifd& sub, const std::string& parentPath);

    const std::string& path_;
    bool escapeNames_;
    std::string& out_;
    std::string line_;  // room for a value line gathered across a break
    std::size_t ifds_ = 0;
    std::vector<RowNames> names_;  // the current IFD's, kept for its room
};

// One line: the file, its width, height and both resolutions.
std::string sizeText(const std::string& path, const ImageSize& size, bool escapeNames);

// What a repair came to, in words: the line after "FILE: " on stdout, or
// for a failure the message on stderr.
std::string fixText(const FixReport& report, bool dryRun);

}  // namespace tool
