// Runs tiffdump and reads its lines:
//   Magic: 0x4949 <little-endian> Version: 0x2a <ClassicTIFF>
//   Directory 0: offset 8 (0x8) next 0 (0)
//   ImageWidth (256) SHORT (3) 1<64>
//   33723 (0x83bb) LONG (4) 17<...>          (a tag libtiff has no name for)
//   700 (0x2bc) 99 (0x63) 1<...>             (a type libtiff has no name for)
#include "file_contents.h"
#include "tiffdump_output.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace differential {

namespace {

// Wraps s in single quotes so the shell that popen starts takes it as one word with nothing
// expanded. A quote inside s closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// If popen fails, the text stays empty and the result has no IFDs.
Dump runTiffdump(const std::string& tiffdump, const std::string& path) {
    Dump dump;
    const std::string errors = "/tmp/taglens-tiffdump-" + std::to_string(getpid()) + ".err";
    // The pipe carries only stdout, so stderr goes to a file named by process id, which is read
    // back and removed once pclose has waited for tiffdump.
    std::FILE* out = popen((quoted(tiffdump) + " " + quoted(path) + " 2>" + quoted(errors)).c_str(), "r");
    std::string text;
    char chunk[4096];
    for (std::size_t n; out != nullptr && (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) text.append(chunk, n);
    if (out != nullptr) pclose(out);
    dump.messages = tifftest::fileText(errors);
    std::remove(errors.c_str());

    static const std::regex directory(R"(^Directory \d+: offset (\d+) )");
    // Groups 1 and 2 are alternatives for the tag, 3 and 4 for the type; 5 is the count.
    // "ImageWidth (256) SHORT (3) 1<64>" fills 2, 4 and 5; "700 (0x2bc) 99 (0x63) 1<" fills 1, 3
    // and 5.
    static const std::regex entry(
        R"(^(?:(\d+) \(0x[0-9a-fA-F]+\)|.*? \((\d+)\)) (?:(\d+) \(0x[0-9a-fA-F]+\)|[A-Z0-9_]+ \((\d+)\)) (\d+)<)");
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (line.rfind("Magic: ", 0) == 0) {
            dump.bigEndian = line.find("<big-endian>") != std::string::npos;
            dump.bigTiff = line.find("<BigTIFF>") != std::string::npos;
        } else if (std::regex_search(line, m, directory)) {
            dump.ifds.push_back(DumpIfd{static_cast<std::uint32_t>(std::stoul(m[1])), {}});
        } else if (!dump.ifds.empty() && std::regex_search(line, m, entry)) {
            DumpEntry e;
            e.tag = static_cast<std::uint32_t>(std::stoul(m[1].matched ? m[1] : m[2]));
            e.type = static_cast<std::uint32_t>(std::stoul(m[3].matched ? m[3] : m[4]));
            e.count = static_cast<std::uint32_t>(std::stoul(m[5]));
            // An entry belongs to the last Directory line seen, so the lines must be read in
            // order.
            dump.ifds.back().entries.push_back(e);
        }
    }
    dump.notTiff = dump.messages.find("Not a TIFF") != std::string::npos;
    return dump;
}

}  // namespace differential
