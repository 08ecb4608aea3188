// TAGLENS.dll as a Windows program meets it: loaded with LoadLibraryA,
// every export found by name and by ordinal, called with the arguments of
// this build's width (stack_call.h) and through __stdcall pointers, and text handed over in real BSTRs. This
// program is not linked against the DLL.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "stack_call.h"
#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// The records as a caller lays them out: 32-bit fields, nothing between,
// and the BSTR last, 4 bytes on x86 and 8 on x64.
static_assert(sizeof(TiffHeaderInfo) == 16, "TiffHeaderInfo is four 4-byte fields");
static_assert(sizeof(TiffTagInfo) == (sizeof(void*) == 8 ? 32 : 28), "TiffTagInfo is six 4-byte fields and a BSTR");
static_assert(offsetof(TiffTagInfo, dataOffset) == 20 && offsetof(TiffTagInfo, text) == 24,
              "TiffTagInfo fields in order");

struct Export {
    const char* name;
    WORD ordinal;
    int argumentCount;  // arguments, `reserved` included
};

constexpr Export kGetHeader{"GetHeader", 1, 2};
constexpr Export kGetTag{"GetTag", 2, 5};
constexpr Export kOpenTiff{"OpenTIFF", 3, 2};
constexpr Export kCloseTiff{"CloseTIFF", 4, 1};
constexpr Export kGetIfdCount{"GetIFDCount", 5, 1};
constexpr Export kSizeQuery{"GetTIFFWidth_Height_And_Resolution", 6, 7};
constexpr Export kFixStripByteCounts{"FixStripByteCounts", 7, 3};
constexpr Export kExports[] = {kGetHeader, kGetTag,     kOpenTiff,          kCloseTiff,
                               kGetIfdCount, kSizeQuery, kFixStripByteCounts};

// Any value will do for `reserved`; a telling one shows it is ignored. In
// a stack-checked call, its x64 slot's high half is junk too, as a caller
// may leave it.
constexpr std::uint32_t kReserved = 0xDEADBEEF;
constexpr Argument kReservedSlot = static_cast<Argument>(0xCAFEF00D00000000ull | kReserved);

using GetTagFunction = std::int32_t(__stdcall*)(std::int32_t, std::int32_t, std::int32_t, TiffTagInfo*,
                                                 const TiffHeaderInfo*);
using OpenTiffFunction = std::int32_t(__stdcall*)(std::int32_t, const char*);
using GetHeaderFunction = std::int32_t(__stdcall*)(std::int32_t, TiffHeaderInfo*);
using NoArgumentFunction = std::int32_t(__stdcall*)(std::int32_t);

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("TAGLENS.dll");
        ASSERT_NE(module_, nullptr) << "LoadLibraryA failed, error " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    FARPROC byName(const char* name) const { return GetProcAddress(module_, name); }
    FARPROC byOrdinal(WORD ordinal) const { return GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)); }

    // Calls an export found by ordinal and checks that it removed exactly
    // its arguments from the stack.
    std::int32_t call(const Export& entry, const std::vector<Argument>& arguments) const {
        EXPECT_EQ(static_cast<int>(arguments.size()), entry.argumentCount) << entry.name;
        StackCall outcome = callWithStackCheck(byOrdinal(entry.ordinal), arguments);
        EXPECT_EQ(outcome.stackShift, 0) << entry.name << " left the stack moved by " << outcome.stackShift
                                         << " bytes";
        EXPECT_EQ(outcome.registersChanged, 0) << entry.name << " changed registers it must keep";
        return outcome.result;
    }

    template <typename Function>
    Function function(const Export& entry) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(byOrdinal(entry.ordinal)));
    }

    HMODULE module_ = nullptr;
};

TEST_F(Loader, FindsEveryExportByNameAndByOrdinal) {
    for (const Export& entry : kExports) {
        FARPROC named = byName(entry.name);
        EXPECT_NE(named, nullptr) << entry.name;
        EXPECT_EQ(named, byOrdinal(entry.ordinal)) << entry.name << " and ordinal " << entry.ordinal;
        std::string decorated = std::string(entry.name) + "@" + std::to_string(4 * entry.argumentCount);
        EXPECT_EQ(byName(decorated.c_str()), nullptr) << decorated;
        EXPECT_EQ(byName(("_" + decorated).c_str()), nullptr) << "_" << decorated;
    }
    EXPECT_EQ(byOrdinal(0), nullptr);
    EXPECT_EQ(byOrdinal(8), nullptr);
}

// A file with an ImageWidth, an ImageLength, a resolution and a single
// strip whose byte count runs 100 bytes past the end of the file.
struct SampleFile {
    static constexpr std::uint32_t kStripOffset = 8;
    SampleFile()
        : file(TiffBuilder()
                   .ifd()
                   .shortValue(kImageWidth, 640)
                   .shortValue(kImageLength, 480)
                   .longValue(kStripOffsets, kStripOffset)
                   .longValue(kStripByteCounts, 100000)
                   .rational(kXResolution, 300, 1)
                   .build()) {}
    std::uint32_t length() const { return static_cast<std::uint32_t>(file.read().size()); }
    TempFile file;
};

TEST_F(Loader, EveryExportRemovesExactlyItsArguments) {
    SampleFile sample;
    const Argument path = argument(sample.file.path());

    EXPECT_EQ(call(kCloseTiff, {kReservedSlot}), ResultFailed) << "no file is open yet";
    EXPECT_EQ(call(kOpenTiff, {kReservedSlot, path}), ResultOk);
    TiffHeaderInfo header{};
    EXPECT_EQ(call(kGetHeader, {kReservedSlot, argument(&header)}), ResultOk);
    EXPECT_EQ(header.firstIfdOffset, 8u);
    EXPECT_EQ(call(kGetIfdCount, {kReservedSlot}), 1);
    TiffTagInfo info{};
    EXPECT_EQ(call(kGetTag, {kReservedSlot, 1, 1, argument(&info), argument(&header)}), ResultOk);
    EXPECT_EQ(info.tag, kImageWidth);
    SysFreeString(info.text);
    EXPECT_EQ(call(kCloseTiff, {kReservedSlot}), ResultOk);

    std::int32_t width = -1, height = -1, xResolution = -1, yResolution = -1;
    EXPECT_EQ(call(kSizeQuery, {kReservedSlot, path, 1, argument(&width), argument(&height), argument(&xResolution),
                                argument(&yResolution)}),
              ResultOk);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(xResolution, 300);
    EXPECT_EQ(yResolution, 0);

    const Argument length = sample.length();
    EXPECT_EQ(call(kFixStripByteCounts, {kReservedSlot, path, length}), ResultOk);
    EXPECT_EQ(call(kSizeQuery, {kReservedSlot, argument("no such file.tif"), 1, argument(&width), argument(&height),
                                argument(&xResolution), argument(&yResolution)}),
              ResultFailed);
}

// Nobody holds a file that opens with share mode 0. (Wine's
// GetProcessHandleCount reports 0 whatever is open, so the file is asked.)
bool nobodyHolds(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// FreeLibrary without CloseTIFF: the file OpenTIFF left open is closed as
// the DLL unloads, not held until the process ends; loaded again, the DLL
// starts with no file open.
TEST_F(Loader, FreeLibraryClosesAFileLeftOpen) {
    SampleFile sample;
    ASSERT_EQ(function<OpenTiffFunction>(kOpenTiff)(kReserved, sample.file.path()), ResultOk);
    ASSERT_FALSE(nobodyHolds(sample.file.path())) << "OpenTIFF holds the file";

    ASSERT_TRUE(FreeLibrary(module_));
    module_ = nullptr;
    ASSERT_EQ(GetModuleHandleA("TAGLENS.dll"), nullptr) << "the DLL is still loaded";
    EXPECT_TRUE(nobodyHolds(sample.file.path())) << "the file is still open, error " << GetLastError();

    module_ = LoadLibraryA("TAGLENS.dll");
    ASSERT_NE(module_, nullptr);
    EXPECT_EQ(function<NoArgumentFunction>(kCloseTiff)(kReserved), ResultFailed) << "no file is open";
}

// The bytes a BSTR holds, by its own byte length.
std::string bstrBytes(BSTR text) {
    return std::string(reinterpret_cast<const char*>(text), SysStringByteLen(text));
}

// What the caller's string holds after the library handed over `text`:
// its bytes, and one NUL more when the length is odd, since the string's
// length is counted in 16-bit units.
std::string handedOver(const std::string& text) {
    return text.size() % 2 == 0 ? text : text + '\0';
}

TEST_F(Loader, HandsTextOverInTheCallersBstr) {
    const std::string description = "An ImageDescription long enough to outgrow a string";
    TiffBuilder builder;
    builder.ifd()
        .shortValue(kImageWidth, 640)
        .longValue(kImageLength, 1024)
        .ascii(kImageDescription, description)
        .ascii(kSoftware, "TIFF");
    TempFile file(builder.build());

    auto openTiff = function<OpenTiffFunction>(kOpenTiff);
    auto getHeader = function<GetHeaderFunction>(kGetHeader);
    auto getIfdCount = function<NoArgumentFunction>(kGetIfdCount);
    auto getTag = function<GetTagFunction>(kGetTag);
    auto closeTiff = function<NoArgumentFunction>(kCloseTiff);

    ASSERT_EQ(openTiff(kReserved, file.path()), ResultOk);
    TiffHeaderInfo header{};
    ASSERT_EQ(getHeader(kReserved, &header), ResultOk);
    ASSERT_EQ(getIfdCount(kReserved), 1);

    struct Case {
        const char* start;  // the caller's string before the call; NULL for none
        std::int32_t entry;
        std::string text;
    };
    // After a long text, the library's buffer must not let the old bytes
    // into a shorter one, whether its length is odd or even.
    const Case cases[] = {
        {nullptr, 1, "640"},                                     // odd length, from NULL
        {nullptr, 2, "1024"},                                    // even length, from NULL
        {"x", 3, description},                                   // grows
        {"a caller's string longer than the text", 1, "640"},    // shrinks, odd
        {"x", 3, description},
        {"a caller's string longer than the text", 4, "TIFF"},   // shrinks, even
    };
    for (const Case& c : cases) {
        std::wstring start = c.start ? std::wstring(c.start, c.start + std::strlen(c.start)) : std::wstring();
        TiffTagInfo info{};
        info.text = c.start ? SysAllocString(start.c_str()) : nullptr;
        ASSERT_EQ(getTag(kReserved, 1, c.entry, &info, &header), ResultOk) << "entry " << c.entry;
        ASSERT_NE(info.text, nullptr);
        EXPECT_EQ(bstrBytes(info.text), handedOver(c.text)) << "entry " << c.entry;
        EXPECT_EQ(SysStringLen(info.text), (c.text.size() + 1) / 2);
        EXPECT_EQ(info.text[SysStringLen(info.text)], L'\0') << "the BSTR keeps its terminator";
        SysFreeString(info.text);
    }

    // One string through several calls, as a caller listing a file keeps it.
    TiffTagInfo info{};
    for (std::int32_t entry = 1; entry <= 4; ++entry)
        ASSERT_EQ(getTag(kReserved, 1, entry, &info, &header), ResultOk);
    EXPECT_EQ(bstrBytes(info.text), "TIFF");

    // A failed GetTag leaves the caller's string as it was.
    BSTR before = info.text;
    EXPECT_EQ(getTag(kReserved, 1, 5, &info, &header), ResultFailed);
    EXPECT_EQ(info.text, before);
    EXPECT_EQ(bstrBytes(info.text), "TIFF");
    SysFreeString(info.text);

    EXPECT_EQ(closeTiff(kReserved), ResultOk);
}

}  // namespace
