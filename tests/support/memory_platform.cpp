// The in-memory test platform behind src/frame/platform.h.
#include "memory_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/platform.h"

namespace memoryplatform {
namespace {

// Keeps files as byte vectors keyed by path and serves the platform open, seek, read, write and
// close calls from them. An open handle is a number leading to a path and a position; the bytes
// are looked up by path again at each read or write, so two handles on one path see each other's
// writes. Counters and faults are shared by all handles.
struct MemoryFile {
    std::string path;
    std::uint32_t position = 0;
    bool writable = false;
};

std::map<std::string, Bytes> files;
std::map<std::intptr_t, MemoryFile> open;
std::intptr_t nextHandle = 1;
Faults activeFaults;
Calls counted;

}  // namespace

// nextHandle keeps counting, so a handle from before the reset never matches a later file; seeking
// with it throws from open.at().
void reset() {
    files.clear();
    open.clear();
    activeFaults = Faults{};
    counted = Calls{};
}
void putFile(const std::string& path, Bytes bytes) { files[path] = std::move(bytes); }
void removeFile(const std::string& path) { files.erase(path); }
const Bytes& file(const std::string& path) { return files.at(path); }
Faults& faults() { return activeFaults; }
const Calls& calls() { return counted; }

}  // namespace memoryplatform

namespace taglens {

using namespace memoryplatform;

bool platformOpen(const char* path, OpenMode mode, PlatformFile& file) {
    if (!files.count(path)) return false;
    file.handle = nextHandle++;
    open[file.handle] = MemoryFile{path, 0, mode == OpenMode::Update};
    return true;
}

bool platformSeek(PlatformFile& file, std::uint32_t offset) {
    // Counting before comparing makes the first call number 1, so a setting of 0 never matches.
    if (++counted.seeks == activeFaults.failSeek) return false;
    open.at(file.handle).position = offset;
    return true;
}

std::int32_t platformRead(PlatformFile& file, void* buffer, std::uint32_t length) {
    if (++counted.reads == activeFaults.failRead) return -1;
    MemoryFile& f = open.at(file.handle);
    const Bytes& bytes = files.at(f.path);
    // Also keeps the subtraction below from wrapping after a seek past the end. With 10 bytes,
    // position 8 and length 12, n is 2.
    if (f.position >= bytes.size()) return 0;
    std::uint32_t n = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(bytes.size() - f.position));
    std::memcpy(buffer, bytes.data() + f.position, n);
    f.position += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t platformWrite(PlatformFile& file, const void* buffer, std::uint32_t length) {
    MemoryFile& f = open.at(file.handle);
    // Counted before the writable check, so a write refused on a read-only handle still uses up a
    // number.
    int call = ++counted.writes;
    if (!f.writable || call == activeFaults.failWrite) return -1;
    if (call == activeFaults.shortWrite) length = std::min<std::uint32_t>(length, 2);
    Bytes& bytes = files.at(f.path);
    // A write past the end fills the gap with zeros.
    if (bytes.size() < f.position + length) bytes.resize(f.position + length);
    std::memcpy(bytes.data() + f.position, buffer, length);
    f.position += length;
    return static_cast<std::int32_t>(length);
}

bool platformClose(PlatformFile file) {
    // The handle is gone even when the close reports failure.
    open.erase(file.handle);
    return !activeFaults.failClose;
}

bool platformSetText(TaglensText* text, const char* chars) {
    if (activeFaults.failText) return false;
    std::size_t length = std::strlen(chars);
    // Needs *text to be null or a malloc-family block; on failure the old text stays in place.
    auto* replaced = static_cast<char*>(std::realloc(*text, length + 1));
    if (replaced == nullptr) return false;
    std::memcpy(replaced, chars, length + 1);
    *text = replaced;
    return true;
}

}  // namespace taglens
