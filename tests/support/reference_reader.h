// A second, independent reading of a file's structure, by the rules the
// library follows, for the fuzz driver to hold the exports against.
//
// It shares no code with the library and none of its shortcuts: a plain
// cursor over the bytes in memory (a byte past the end reads as 0 and leaves
// the cursor where it is, offsets wrap at 32 bits), the chain walked with a
// set of the offsets seen, and entries decoded field by field. Where the two
// disagree on any input, one of them is wrong.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tifftest {

class ReferenceReader {
public:
    static constexpr std::uint32_t kEntrySize = 12;
    static constexpr std::uint64_t kMaxEntriesPerCall = std::uint64_t{1} << 26;

    struct Entry {
        std::uint32_t tag = 0, type = 0;
        std::int32_t count = 0;  // 0 for types outside 1-5
        std::uint32_t value = 0;
        std::uint32_t numerator = 0, denominator = 0;  // RATIONAL: the first one
    };
    struct SizeAnswer {
        bool ok = false;
        std::int32_t width = 0, height = 0, xResolution = 0, yResolution = 0;
    };

    explicit ReferenceReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {
        if (bytes_.size() >= 3 && bytes_[0] == 'I' && bytes_[1] == 'I' && bytes_[2] == 42) {
            seek(4);
            firstIfd_ = u32();
            seek(firstIfd_);
            firstCount_ = u16();
            accepted_ = true;
        }
    }

    bool accepted() const { return accepted_; }
    std::uint32_t firstIfd() const { return firstIfd_; }

    // The offsets of the distinct IFDs of the chain, in chain order, at most
    // `limit` of them. A first offset of 0 means no IFD.
    std::vector<std::uint32_t> chain(std::uint64_t limit = UINT64_MAX) {
        std::vector<std::uint32_t> offsets;
        if (!accepted_ || firstIfd_ == 0) return offsets;
        std::set<std::uint32_t> seen;
        for (std::uint32_t at = firstIfd_; offsets.size() < limit && seen.insert(at).second;) {
            offsets.push_back(at);
            at = linkAfter(at);
            if (at == 0) break;
        }
        return offsets;
    }

    // The entry count of the IFD at `offset`; for the first IFD, the
    // header's.
    std::uint32_t entryCount(std::uint32_t offset) {
        if (offset == firstIfd_) return firstCount_;
        seek(offset);
        return u16();
    }

    // Entry `index` (from 0) of the IFD at `offset`, read where the library
    // reads it: after the IFD's count, as the cursor stands after reading it.
    Entry entry(std::uint32_t offset, std::uint32_t index) {
        if (offset == firstIfd_) {
            seek(firstIfd_ + 2);
        } else {
            seek(offset);
            u16();
        }
        pos_ += index * kEntrySize;
        return readEntry();
    }

    // The size query over the first `ifdLimit` IFDs.
    SizeAnswer sizeQuery(std::uint32_t ifdLimit) {
        SizeAnswer answer;
        if (!accepted_) return answer;
        const std::vector<std::uint32_t> ifds = chain(ifdLimit);
        std::uint64_t entries = 0;
        for (std::uint32_t at : ifds) {
            seek(at);
            entries += u16();
        }
        if (entries > kMaxEntriesPerCall) return answer;
        std::uint32_t facts[4] = {0, 0, 0, 0};  // width, height, X and Y resolution
        for (std::uint32_t at : ifds) {
            seek(at);
            const std::uint32_t count = u16();
            for (std::uint32_t e = 0; e < count; ++e) {
                if (pos_ >= bytes_.size()) {
                    // Entries from here read as zeros (tag 0, type 0: nothing to
                    // capture) and each moves the position 8 bytes, until the
                    // position wraps past 2^32 back into the file.
                    const std::uint64_t beforeWrap = ((std::uint64_t{1} << 32) - pos_ + 7) / 8;
                    const std::uint32_t passed = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(count - e, beforeWrap));
                    pos_ += passed * 8;
                    e += passed - 1;
                    continue;
                }
                capture(readEntry(), facts);
            }
        }
        answer.ok = true;
        answer.width = static_cast<std::int32_t>(facts[0]);
        answer.height = static_cast<std::int32_t>(facts[1]);
        answer.xResolution = static_cast<std::int32_t>(facts[2]);
        answer.yResolution = static_cast<std::int32_t>(facts[3]);
        return answer;
    }

private:
    static constexpr std::uint32_t kTypeShort = 3, kTypeLong = 4, kTypeRational = 5;
    static constexpr std::uint32_t kImageWidth = 256, kImageLength = 257, kXResolution = 282, kYResolution = 283;

    void seek(std::uint32_t at) { pos_ = at; }
    std::uint32_t u8() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }
    std::uint32_t u16() {
        std::uint32_t low = u8();
        return low | u8() << 8;
    }
    std::uint32_t u32() {
        std::uint32_t low = u16();
        return low | u16() << 16;
    }

    std::uint32_t linkAfter(std::uint32_t offset) {
        if (offset == firstIfd_) {
            seek(firstIfd_ + 2 + firstCount_ * kEntrySize);
        } else {
            seek(offset);
            std::uint32_t count = u16();
            pos_ += count * kEntrySize;
        }
        return u32();
    }

    Entry readEntry() {
        Entry e;
        e.tag = u16();
        e.type = u16();
        if (e.type < 1 || e.type > kTypeRational) {
            pos_ += kEntrySize - 4;
            return e;
        }
        e.count = static_cast<std::int32_t>(u32());
        e.value = u32();
        if (e.type == kTypeRational) {
            const std::uint32_t back = pos_;
            seek(e.value);
            e.numerator = u32();
            e.denominator = u32();
            seek(back);
        }
        return e;
    }

    static void capture(const Entry& e, std::uint32_t facts[4]) {
        const std::uint32_t inField = e.type == kTypeLong ? e.value : e.value & 0xFFFF;
        if (e.tag == kImageWidth) facts[0] = e.value;
        if (e.tag == kImageLength) facts[1] = e.value;
        for (int r = 0; r < 2; ++r) {
            if (e.tag != (r == 0 ? kXResolution : kYResolution)) continue;
            if (e.type == kTypeRational) facts[2 + r] = e.numerator;
            else if (e.count == 1 && (e.type == kTypeShort || e.type == kTypeLong)) facts[2 + r] = inField;
        }
    }

    const std::vector<std::uint8_t>& bytes_;
    std::uint32_t pos_ = 0;
    bool accepted_ = false;
    std::uint32_t firstIfd_ = 0;
    std::uint32_t firstCount_ = 0;
};

}  // namespace tifftest
