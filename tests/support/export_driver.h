// Drives every export over the bytes of one file and checks the rules that
// hold whatever the bytes are. The fuzz target, its regression cases and the
// hostile-input tests all go through here, so a rule is stated once.
//
// The rules: every export ends with one of its statuses; a failed export
// leaves its outputs untouched; the listing's calling order works with IFD
// and entry numbers outside the file mixed in; with no file open GetHeader
// and GetTag fail and GetIFDCount is 0, and the size query closes a file
// OpenTIFF left open; a text never passes 2047
// characters; the IFD count, each IFD's offset and entry count, each
// entry's fields, single values and the size query's answers agree with an
// independent reading of the bytes (reference_reader.h); and the repair, run
// on a scratch copy with several file lengths, changes at most the four
// bytes of the value field of the first IFD's StripByteCounts entry,
// writing fileLength - StripOffsets there only when that strip runs past
// fileLength.
//
// Portable C++17 (it also runs against the Windows DLL): files are written
// and read back with <cstdio> only, or through a ScratchFiles of the
// caller's, e.g. the files of the in-memory test platform.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "caller_text.h"
#include "reference_reader.h"
#include "taglens.h"

namespace tifftest {

// Where the driver keeps its two scratch files: the subject, and the copy
// the repair writes.
class ScratchFiles {
public:
    virtual ~ScratchFiles() = default;
    virtual bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
    virtual std::vector<std::uint8_t> read(const std::string& path) = 0;
    virtual void remove(const std::string& path) = 0;
};

// Scratch files on disk.
class DiskFiles : public ScratchFiles {
public:
    bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) override {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return false;
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return std::fclose(out) == 0 && ok;
    }
    std::vector<std::uint8_t> read(const std::string& path) override {
        std::vector<std::uint8_t> bytes;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) return bytes;
        std::uint8_t chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(in);
        return bytes;
    }
    void remove(const std::string& path) override { std::remove(path.c_str()); }
};

class ExportDriver {
public:
    // The listing reads at most this many IFDs (and the last one), and this
    // many entries of each (and the last one): enough to reach every path,
    // few enough that a fuzz run stays fast.
    static constexpr std::int32_t kIfdsListed = 8;
    static constexpr std::int32_t kEntriesListed = 24;
    static constexpr std::size_t kTextCapacity = 2047;

    // The two scratch files (the subject and the repair's copy) are made in
    // `scratchDir` under names that start with `prefix`.
    ExportDriver(const std::string& scratchDir, const std::string& prefix)
        : ExportDriver(disk_, scratchDir + "/" + prefix) {}
    // The same in `files`, at paths that start with `pathPrefix`.
    ExportDriver(ScratchFiles& files, const std::string& pathPrefix)
        : files_(files), subject_(pathPrefix + "-subject.tif"), repairCopy_(pathPrefix + "-repair.tif") {}
    ~ExportDriver() {
        files_.remove(subject_);
        files_.remove(repairCopy_);
    }
    ExportDriver(const ExportDriver&) = delete;
    ExportDriver& operator=(const ExportDriver&) = delete;

    // Runs every export; returns "" when every rule held, else the first
    // broken rule.
    std::string drive(const std::uint8_t* data, std::size_t size) {
        const std::vector<std::uint8_t> bytes(data, data + size);
        ifdCount_ = 0;
        if (!files_.write(subject_, bytes)) return "cannot write the scratch file " + subject_;
        ReferenceReader reference(bytes);
        std::string broken = checkListing(reference);
        if (broken.empty()) broken = checkSizeQuery(reference);
        if (broken.empty()) broken = checkRepair(bytes);
        return broken;
    }

private:
    // ---- the listing: OpenTIFF, GetHeader, GetIFDCount, GetTag..., CloseTIFF

    std::string checkListing(ReferenceReader& reference) {
        if (OpenTIFF(0, subject_.c_str()) != ResultOk) return "OpenTIFF failed on a regular file";
        std::string broken = checkOpenFile(reference);
        std::int32_t closed = CloseTIFF(0);
        if (broken.empty() && closed != ResultOk) broken = "CloseTIFF after OpenTIFF returned " + std::to_string(closed);
        if (broken.empty() && CloseTIFF(0) != ResultFailed) broken = "a second CloseTIFF did not fail";
        TagInfo info;
        if (broken.empty() && !failsUntouched(1, 1, info)) broken = "GetTag succeeded after CloseTIFF";
        if (broken.empty()) broken = checkNothingOpen("after CloseTIFF");
        return broken;
    }

    // With no file open, GetHeader fails leaving its record as it was and
    // GetIFDCount counts nothing.
    std::string checkNothingOpen(const std::string& when) {
        TiffHeaderInfo record = header_;
        if (GetHeader(0, &record) != ResultFailed) return "GetHeader succeeded " + when;
        if (std::memcmp(&record, &header_, sizeof record) != 0) return "GetHeader changed its record " + when;
        if (GetIFDCount(0) != 0) return "GetIFDCount counted IFDs " + when;
        return "";
    }

    std::string checkOpenFile(ReferenceReader& reference) {
        TagInfo info;
        if (!failsUntouched(1, 1, info)) return "GetTag succeeded before GetIFDCount";
        std::int32_t headerResult = GetHeader(0, &header_);
        const bool accepted = headerResult == ResultOk;
        if (!accepted && headerResult != ResultNotTiff && headerResult != ResultWrongByteOrder)
            return "GetHeader returned " + std::to_string(headerResult);
        if (header_.byteOrder[2] != 0 || header_.byteOrder[3] != 0) return "byteOrder is not padded with NULs";
        if (!accepted && (header_.firstIfdOffset != 0 || header_.firstIfdEntryCount != 0))
            return "a header that is not accepted reports an IFD";
        if (header_.firstIfdEntryCount < 0 || header_.firstIfdEntryCount > 0xFFFF)
            return "first IFD entry count " + std::to_string(header_.firstIfdEntryCount);
        if (accepted != reference.accepted() || header_.firstIfdOffset != reference.firstIfd())
            return "the header differs from the reference reading";

        const std::int32_t ifds = GetIFDCount(0);
        ifdCount_ = ifds;
        if (ifds < 0) return "GetIFDCount returned " + std::to_string(ifds);
        if ((ifds == 0) != (header_.firstIfdOffset == 0))
            return "GetIFDCount " + std::to_string(ifds) + " with first IFD offset " +
                   std::to_string(header_.firstIfdOffset);
        if (GetIFDCount(0) != ifds) return "a second GetIFDCount gave another count";
        const std::vector<std::uint32_t> chain = reference.chain();
        if (static_cast<std::size_t>(ifds) != chain.size())
            return "GetIFDCount " + std::to_string(ifds) + ", the reference reading " + std::to_string(chain.size());

        const std::int32_t outside[] = {0, -1, ifds + 1, INT32_MIN, INT32_MAX};
        for (std::int32_t ifd : outside)
            if (ifd < 1 || ifd > ifds)
                if (!failsUntouched(ifd, 1, info)) return "GetTag succeeded for IFD " + std::to_string(ifd);

        for (std::int32_t ifd = 1; ifd <= ifds; ++ifd) {
            if (ifd > kIfdsListed && ifd != ifds) ifd = ifds;  // and the last one
            std::string broken = checkIfd(ifd, chain[ifd - 1], reference);
            if (!broken.empty()) return broken;
        }
        return "";
    }

    std::string checkIfd(std::int32_t ifd, std::uint32_t expectedOffset, ReferenceReader& reference) {
        const std::string where = "IFD " + std::to_string(ifd);
        const auto expectedEntries = static_cast<std::int32_t>(reference.entryCount(expectedOffset));
        TagInfo info;
        if (!failsUntouched(ifd, 0, info) || !failsUntouched(ifd, -1, info))
            return where + ": GetTag succeeded for entry 0 or -1";
        if (GetTag(0, ifd, 1, &info, &header_) != ResultOk) {
            // Only an IFD of no entries has no entry 1.
            if (expectedEntries != 0) return where + ": entry 1 failed";
            return "";
        }
        const std::int32_t entries = info.ifdEntryCount;
        const std::uint32_t ifdOffset = info.ifdOffset;
        if (ifdOffset != expectedOffset || entries != expectedEntries)
            return where + ": at " + std::to_string(ifdOffset) + " with " + std::to_string(entries) +
                   " entries; the reference reading: at " + std::to_string(expectedOffset) + " with " +
                   std::to_string(expectedEntries);
        for (std::int32_t entry = 1; entry <= entries; ++entry) {
            if (entry > kEntriesListed && entry != entries) entry = entries;
            if (entry > 1 && GetTag(0, ifd, entry, &info, &header_) != ResultOk)
                return where + " entry " + std::to_string(entry) + ": GetTag failed inside the IFD";
            std::string broken = checkEntry(info, ifdOffset, entries);
            if (broken.empty())
                broken = compareEntry(info, reference.entry(ifdOffset, static_cast<std::uint32_t>(entry - 1)));
            if (!broken.empty()) return where + " entry " + std::to_string(entry) + ": " + broken;
        }
        if (!failsUntouched(ifd, entries + 1, info)) return where + ": GetTag succeeded past the last entry";
        return "";
    }

    static std::string checkEntry(const TiffTagInfo& info, std::uint32_t ifdOffset, std::int32_t entries) {
        constexpr std::int32_t kTypeRational = 5;
        if (info.ifdOffset != ifdOffset || info.ifdEntryCount != entries) return "IFD offset or count changed";
        if (info.tag < 0 || info.tag > 0xFFFF || info.type < 0 || info.type > 0xFFFF) return "tag or type range";
        const std::string text = textOf(info);
        if (text.size() > kTextCapacity) return "text of " + std::to_string(text.size()) + " characters";
        if ((info.type < 1 || info.type > kTypeRational) && (info.count != 0 || info.dataOffset != 0 || !text.empty()))
            return "an entry of type " + std::to_string(info.type) + " has a count, data offset or text";
        return "";
    }

    // The entry's fields against the reference reading, and the texts that
    // are one number: a single value (the whole field, signed) and a
    // RATIONAL's first numerator and denominator.
    static std::string compareEntry(const TiffTagInfo& info, const ReferenceReader::Entry& expected) {
        constexpr std::uint32_t kByte = 1, kShort = 3, kLong = 4, kRational = 5;
        if (static_cast<std::uint32_t>(info.tag) != expected.tag || static_cast<std::uint32_t>(info.type) != expected.type ||
            info.count != expected.count)
            return "tag " + std::to_string(info.tag) + " type " + std::to_string(info.type) + " count " +
                   std::to_string(info.count) + "; the reference reading: tag " + std::to_string(expected.tag) +
                   " type " + std::to_string(expected.type) + " count " + std::to_string(expected.count);
        std::string text;
        const std::int32_t inField = expected.type == kByte ? 4 : expected.type == kShort ? 2 : 1;
        if ((expected.type == kByte || expected.type == kShort || expected.type == kLong) && expected.count <= inField)
            text = std::to_string(static_cast<std::int32_t>(expected.value));
        else if (expected.type == kRational)
            text = std::to_string(expected.numerator) + "/" + std::to_string(expected.denominator);
        else
            return "";
        if (textOf(info) != text) return "text \"" + textOf(info) + "\", the reference reading \"" + text + "\"";
        return "";
    }

    // GetTag must fail and leave every field of the record as it was.
    bool failsUntouched(std::int32_t ifd, std::int32_t entry, TagInfo& info) {
        TiffTagInfo before = info;
        if (GetTag(0, ifd, entry, &info, &header_) != ResultFailed) return false;
        return std::memcmp(&before, static_cast<TiffTagInfo*>(&info), sizeof before) == 0;
    }

    // ---- the size query, with several IFD limits

    std::string checkSizeQuery(ReferenceReader& reference) {
        // The first query finds the file OpenTIFF left open, and closes it.
        if (OpenTIFF(0, subject_.c_str()) != ResultOk) return "OpenTIFF failed on a regular file";
        const std::uint32_t limits[] = {0, 1, 2, 0xFFFFFFFF};
        for (std::uint32_t limit : limits) {
            // With fewer IFDs than the limit, it reads what 0xFFFFFFFF reads.
            if (limit == 2 && ifdCount_ < 2) continue;
            constexpr std::int32_t kUnset = -12345;
            std::int32_t out[4] = {kUnset, kUnset, kUnset, kUnset};
            std::int32_t result =
                GetTIFFWidth_Height_And_Resolution(0, subject_.c_str(), limit, &out[0], &out[1], &out[2], &out[3]);
            const std::string where = "size query, ifdLimit " + std::to_string(limit);
            bool untouched = std::all_of(out, out + 4, [](std::int32_t v) { return v == kUnset; });
            if (result == ResultFailed && !untouched) return where + ": failed but wrote its outputs";
            if (result != ResultFailed && result != ResultOk) return where + ": returned " + std::to_string(result);
            const ReferenceReader::SizeAnswer expected = reference.sizeQuery(limit);
            if ((result == ResultOk) != expected.ok)
                return where + ": returned " + std::to_string(result) + " where the reference reading " +
                       (expected.ok ? "succeeds" : "fails");
            const std::int32_t values[4] = {expected.width, expected.height, expected.xResolution, expected.yResolution};
            if (result == ResultOk && !std::equal(out, out + 4, values))
                return where + ": " + std::to_string(out[0]) + " " + std::to_string(out[1]) + " " +
                       std::to_string(out[2]) + " " + std::to_string(out[3]) + "; the reference reading " +
                       std::to_string(values[0]) + " " + std::to_string(values[1]) + " " + std::to_string(values[2]) +
                       " " + std::to_string(values[3]);
            TagInfo info;
            if (!failsUntouched(1, 1, info)) return where + ": GetTag succeeded after it";
        }
        if (CloseTIFF(0) != ResultFailed) return "the file OpenTIFF left open was still open after the size query";
        return checkNothingOpen("after the size query");
    }

    // ---- the repair, on a scratch copy, with several file lengths

    // What the repair may rely on, read from the original bytes the way a
    // TIFF reader does, with bytes past the end read as 0.
    struct FirstIfdStrips {
        bool found[2] = {false, false};         // StripOffsets, StripByteCounts
        std::uint32_t type[2] = {0, 0};
        std::uint32_t count[2] = {0, 0};
        std::uint32_t value[2] = {0, 0};
        std::uint64_t entryStart[2] = {0, 0};   // without 32-bit wrap
    };

    static std::uint32_t byteAt(const std::vector<std::uint8_t>& bytes, std::uint64_t at) {
        return at < bytes.size() ? bytes[static_cast<std::size_t>(at)] : 0;
    }
    static std::uint32_t le(const std::vector<std::uint8_t>& bytes, std::uint64_t at, int width) {
        std::uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = v << 8 | byteAt(bytes, at + i);
        return v;
    }

    static FirstIfdStrips stripsOf(const std::vector<std::uint8_t>& bytes) {
        constexpr std::uint32_t kStripOffsets = 273;
        constexpr std::uint32_t kStripByteCounts = 279;
        FirstIfdStrips strips;
        if (byteAt(bytes, 0) != 'I' || byteAt(bytes, 1) != 'I' || byteAt(bytes, 2) != 42) return strips;
        const std::uint32_t first = le(bytes, 4, 4);
        const std::uint32_t entries = first == 0 ? 0 : le(bytes, first, 2);
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint64_t start = std::uint64_t{first} + 2 + 12 * std::uint64_t{e};
            std::uint32_t at = static_cast<std::uint32_t>(start);  // the reader's 32-bit position
            std::uint32_t tag = le(bytes, at, 2);
            int which = tag == kStripOffsets ? 0 : tag == kStripByteCounts ? 1 : -1;
            if (which < 0) continue;
            strips.found[which] = true;
            strips.type[which] = le(bytes, at + 2u, 2);
            strips.count[which] = le(bytes, at + 4u, 4);
            strips.value[which] = le(bytes, at + 8u, 4);
            strips.entryStart[which] = start;
        }
        return strips;
    }

    std::string checkRepair(const std::vector<std::uint8_t>& original) {
        const std::uint32_t size = static_cast<std::uint32_t>(original.size());
        const FirstIfdStrips strips = stripsOf(original);
        // Without both strip entries nothing may be written whatever the
        // length, and one run shows that; with them, the lengths around
        // the file's own decide what is written.
        std::vector<std::uint32_t> lengths = {size / 2};
        if (strips.found[0] && strips.found[1]) lengths = {0, size / 2, size - 1, size, size + 1, 0xFFFFFFFF};
        for (std::uint32_t fileLength : lengths) {
            if (!files_.write(repairCopy_, original)) return "cannot write the repair's copy";
            std::int32_t result = FixStripByteCounts(0, repairCopy_.c_str(), fileLength);
            std::vector<std::uint8_t> after = files_.read(repairCopy_);
            std::string broken = judgeRepair(original, after, strips, fileLength, result);
            if (!broken.empty()) return "repair, fileLength " + std::to_string(fileLength) + ": " + broken;
            TagInfo info;
            if (!failsUntouched(1, 1, info)) return "GetTag succeeded after the repair";
        }
        return "";
    }

    static std::string judgeRepair(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                                   const FirstIfdStrips& strips, std::uint32_t fileLength, std::int32_t result) {
        constexpr std::uint32_t kTypeShort = 3, kTypeLong = 4;
        if (result != ResultOk && result != ResultFailed) return "returned " + std::to_string(result);
        if (after.size() != before.size()) return "the file changed its length";
        std::size_t firstDiff = before.size(), lastDiff = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) {
                firstDiff = std::min(firstDiff, i);
                lastDiff = i;
            }
        if (firstDiff == before.size()) return "";  // nothing written

        if (result != ResultOk) return "failed, yet changed the file";
        if (!strips.found[0] || !strips.found[1]) return "wrote without both strip entries";
        const std::uint64_t field = strips.entryStart[1] + 8;
        if (firstDiff < field || lastDiff >= field + 4) return "changed bytes outside the StripByteCounts value field";
        for (int i = 0; i < 2; ++i)
            if (strips.count[i] != 1 || (strips.type[i] != kTypeShort && strips.type[i] != kTypeLong))
                return "wrote over strip entries that are not single SHORT or LONG values";
        auto captured = [&](int i) { return strips.type[i] == kTypeLong ? strips.value[i] : strips.value[i] & 0xFFFF; };
        const std::uint32_t stripOffset = captured(0);
        if (stripOffset > fileLength) return "wrote for a strip that starts past fileLength";
        if (std::uint64_t{stripOffset} + captured(1) <= fileLength) return "wrote for a strip within fileLength";
        if (strips.entryStart[1] + 12 > fileLength || strips.entryStart[1] + 12 > before.size())
            return "wrote into an entry that does not lie within the file";
        const std::uint32_t written = le(after, field, 4);
        if (written != fileLength - stripOffset)
            return "wrote " + std::to_string(written) + ", not fileLength - StripOffsets";
        return "";
    }

    DiskFiles disk_;
    ScratchFiles& files_;
    std::string subject_;
    std::string repairCopy_;
    TiffHeaderInfo header_{};
    std::int32_t ifdCount_ = 0;
};

}  // namespace tifftest
