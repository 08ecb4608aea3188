// The spool behind long stdout texts, in the file the platform gives: one
// that the system removes when it is closed, or when the process ends
// however it ends, so no temporary file outlives the tool.
#include "batch/output_spool.h"

#include <vector>

namespace tool {
namespace {

// Held in memory before the text moves to the temporary file, and the
// size of the pieces it is read back in.
constexpr std::size_t kHeldBytes = 1024 * 1024;
// Held before the text goes on to a stream.
constexpr std::size_t kStreamedBytes = 64 * 1024;

}  // namespace

std::shared_ptr<SpilledText> SpilledText::over(std::FILE* file) {
    if (!file) return nullptr;
    return std::shared_ptr<SpilledText>(new SpilledText(file));
}

SpilledText::~SpilledText() { std::fclose(file_); }

bool SpilledText::append(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return false;
    size_ += text.size();
    return true;
}

bool SpilledText::read(const std::function<void(std::string_view)>& take) const {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
    std::vector<char> piece(kHeldBytes);
    std::uint64_t left = size_;
    while (left > 0) {
        std::size_t wanted = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
        std::size_t got = std::fread(piece.data(), 1, wanted, file_);
        if (got != wanted) return false;
        take(std::string_view(piece.data(), got));
        left -= got;
    }
    // Back at the end, should anything be appended after a reading.
    return std::fseek(file_, 0, SEEK_END) == 0;
}

bool SpilledText::readInto(std::string& into) const {
    return read([&into](std::string_view piece) { into.append(piece); });
}

void OutputSpool::settle() {
    if (stream_) {
        // In pieces large enough that stdout is written in few calls.
        if (text.size() < kStreamedBytes) return;
        // The ending first: making it may use the end of `text` for a while.
        const std::string ending = cutReason_.empty() || !cutEnding ? std::string() : cutEnding(cutReason_);
        stream_(text, ending);
        streamed_ += text.size();
        text.clear();
        return;
    }
    if (text.size() < kHeldBytes || spillFailed_) return;
    if (!spilled_) spilled_ = SpilledText::over(openFile_());
    if (!spilled_ || !spilled_->append(text)) {
        spillFailed_ = true;
        return;
    }
    text.clear();
}

}  // namespace tool
