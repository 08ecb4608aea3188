// Warnings for `list` and `size`: an IFD that lies past the end of the
// file, or that the end of the file cuts. The library reads the missing
// bytes as 0 and answers as if they were there ("no entries", width 0), so
// without a word a cut-off download looks like an empty image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tiff/byte_source.h"
#include "listing/listing_model.h"

namespace tool {

// Watches a listing as it is read (header, then each IFD) and says at the
// end, one sentence per IFD, which lie past or are cut by the end of the
// file. An IFD after the first without entries reports no offset through
// GetTag: when there is one, the chain's counts and links are read raw.
class IfdEndWatch {
public:
    explicit IfdEndWatch(const std::string& path);
    void header(const Header& header) {
        firstIfd_ = header.firstIfdOffset;
        layout_ = header.layout;
    }
    void ifd(const Ifd& ifd);
    std::vector<std::string> warnings() const;

private:
    const std::string& path_;
    std::uint64_t fileLength_;
    std::uint64_t firstIfd_ = 0;
    Layout layout_;
    std::int64_t ifds_ = 0;
    bool offsetUnknown_ = false;
    std::vector<std::string> warnings_;
};

// The same for the first `ifdLimit` IFDs, which the size query reads:
// the header and the chain's counts and links read raw.
std::vector<std::string> ifdEndWarnings(const std::string& path, std::uint32_t ifdLimit);
std::vector<std::string> ifdEndWarnings(ByteSource& source, std::uint32_t ifdLimit);

// For a file that ends inside the 8-byte header, what is missing: "the file
// ends after 4 bytes, inside the 8-byte header: the first IFD offset is
// missing" (the library reads the missing bytes as 0). Empty for a file
// of a whole header.
std::string headerCutText(std::uint64_t fileLength);

// The warnings as one message for stderr: "warning: A; B".
std::string warningMessage(const std::vector<std::string>& warnings);

}  // namespace tool
