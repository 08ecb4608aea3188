// The map's page, top to bottom: the file's name, size and verdict; the
// findings, each linked to its mark on the bar; the bar with the end of
// the file and anything past it; zooms of small regions; the legend; the
// chain of IFDs; and a table of entries per IFD.
//
// Kinds are told apart by colour (a palette that colour-blind readers can
// tell apart), by a pattern in each fill (so that a print in grey still
// tells them), and by the label in every region's title. Anchors are
// plain: r-N a segment on the bar, f-N a finding's mark, finding-N its
// line, ifd-N an IFD's table, chain-N its box, e-N-M an entry's row.
#include "output/map_html.h"

#include <fmt/core.h>

#include <algorithm>
#include <string_view>

#include "batch/file_names.h"
#include "output/display_text.h"
#include "output/where_text.h"
#include "check/check_codes.h"
#include "check/check_context.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

// The bar's drawing, in SVG units.
constexpr double kBarLeft = 10;
// Both scales span this width from kBarLeft: x() multiplies barPosition by it for the whole file,
// and zooms() multiplies the offset's share of the window by it. A zoom therefore lines up with
// the main bar above it on the page.
constexpr double kBarWidth = 1000;
constexpr double kBarRight = 90;  // room for the end-of-file label
// The lane of overlaps runs from 26 to 34, two units above the bar. Its label has its baseline at
// 23 and the end-of-file label at 18, so moving this constant moves both texts with it.
constexpr double kOverlapTop = 26;
constexpr double kOverlapHeight = 8;
// The bar fills 36 to 76. The offsets written under its ends have their baseline at 83, which is
// why the marks do not start right below it.
constexpr double kBarTop = 36;
constexpr double kBarHeight = 40;
// The first row of marks starts 12 units below the bar's lower edge, leaving the line between them
// to the offsets under the bar.
constexpr double kMarksTop = 88;
// A row of marks takes its height and the gap, 12 units, so row 0 starts at 88, row 1 at 100 and
// row 2 at 112. The same gap is kept between neighbours on one row.
constexpr double kMarkHeight = 9;
constexpr double kMarkRowGap = 3;
// The largest std::size_t, which no row index reaches. It keeps the vector of rows parallel to the
// findings, so a finding without a mark still has its place there.
constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);  // a finding with no mark in a view
// The narrowest a region is drawn, so that a byte of a large file shows.
constexpr double kMinimumWidth = 1.5;
// A region this wide is labelled inside; narrower ones by their title.
constexpr double kLabelledWidth = 60;
// An estimate of one character in the 10px text of the SVG, since the text cannot be measured
// here. It decides where a region's label is cut and how much room a mark's number gets; a larger
// font in kStyle needs a larger value here.
constexpr double kLabelCharacterWidth = 6.2;
// The chain's boxes.
constexpr double kChainLeft = 20;
// The chain's numbers depend on one another: the indent of 200 has to exceed the box width of 180,
// so that a sub-IFD stands clear to the right of its parent, and the row height of 46 leaves 12
// units under a box of 34 for the arrows.
constexpr double kBoxWidth = 180;
constexpr double kBoxHeight = 34;
constexpr double kRowHeight = 46;
constexpr double kDepthIndent = 200;
constexpr double kLoopReach = 14;  // how far left of the boxes a link back curves
// Room to the right of the deepest box for the label of a link back, which starts 8 units after
// the box it leaves.
constexpr double kChainLabelRoom = 520;

// How one kind of region looks. The name becomes the class "kind-..." and the data-kind attribute,
// and the pattern has to be the id of a fill in kPatterns, since the rectangles refer to it by
// url(#...).
struct KindStyle {
    const char* name;     // the class and data-kind
    const char* pattern;  // the fill's id
    const char* legend;
};

// Okabe-Ito colours, one pattern each.
constexpr KindStyle kKindStyles[] = {
    {"header", "p-header", "header (8 bytes: byte order, 42, first IFD offset)"},
    {"ifd", "p-ifd", "IFD table (entry count, 12-byte entries, link)"},
    {"value", "p-value", "values stored outside their entry"},
    {"image-data", "p-image-data", "strip or tile (image data)"},
    {"unreferenced", "p-unreferenced", "bytes nothing points to"},
    {"mixed", "p-mixed", "run of small regions of several kinds, drawn as one"},
};

// The kind's numeric value is the index, so the rows of kKindStyles have to stand in the order of
// SegmentKind's enumerators, with a row for each one; a kind added in the middle of the enum needs
// its row at the same place.
const KindStyle& styleOf(SegmentKind kind) { return kKindStyles[static_cast<std::size_t>(kind)]; }

// The class names here are the ones PageWriter writes, and have to change together with it. The
// :target rules are what shows the reader where a link has led: the mark, region, box, row or
// table whose id is in the address gets a heavier edge or a yellow ground.
constexpr const char* kStyle = R"page(
:root { --ink: #1a1a1a; --muted: #555; --error: #D55E00; --warning: #E69F00; }
body { font: 14px/1.45 system-ui, sans-serif; color: var(--ink); margin: 1.5em auto; max-width: 1180px; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 .2em; word-break: break-all; }
h2 { font-size: 1.15em; margin: 1.6em 0 .5em; border-bottom: 1px solid #ccc; }
code { font: 12.5px ui-monospace, monospace; }
.facts { color: var(--muted); margin: 0; }
.verdict { font-weight: 600; padding: 0 .4em; border: 2px solid; border-radius: 3px; }
.verdict-well-formed { border-color: #009E73; }
.verdict-warnings { border-color: var(--warning); }
.verdict-errors { border-color: var(--error); }
.verdict-interrupted { border-color: #888; border-style: dashed; }
ol.findings { padding-left: 2.2em; }
ol.findings li { margin: .25em 0; }
.severity { font-weight: 600; text-transform: uppercase; font-size: .8em; letter-spacing: .04em; }
.finding.error .severity { color: var(--error); }
.finding.warning .severity { color: #8a5d00; }
.repair { margin: .15em 0 0; padding: .2em .5em; border-left: 4px solid #009E73; background: #f3faf7; }
.scroll { overflow-x: auto; border: 1px solid #ddd; padding: 4px; }
svg text { font: 10px system-ui, sans-serif; fill: var(--ink); }
svg .region-label { font-size: 10px; fill: #000; paint-order: stroke; stroke: #fff; stroke-width: 3px; }
.region, .mark { stroke: #000; stroke-width: .4; }
.region.kind-mixed { stroke: none; }
.region.overlapped { stroke: var(--error); stroke-width: 1.5; stroke-dasharray: 3 1.5; }
.mark.error { fill: var(--error); }
.mark.warning { fill: #F0E442; }
.mark:target, .region:target { stroke: #000; stroke-width: 3; }
.end-of-file { stroke: #000; stroke-width: 2; stroke-dasharray: 5 3; }
.box { fill: #fff; stroke: #0072B2; stroke-width: 1.5; }
.box.sub { stroke-dasharray: 4 2; }
.box.left-out { stroke: #888; stroke-dasharray: 2 2; }
.box:target { stroke-width: 4; }
.chain-link { stroke: #333; stroke-width: 1.2; fill: none; }
.back-link { stroke: var(--error); stroke-width: 1.8; fill: none; stroke-dasharray: 6 3; }
.back-link-label { fill: var(--error); font-weight: 600; }
table.entries { border-collapse: collapse; margin: .4em 0 1em; font-size: 13px; }
table.entries th, table.entries td { border: 1px solid #ccc; padding: 1px 6px; text-align: left; vertical-align: top; }
table.entries td.number { text-align: right; font-variant-numeric: tabular-nums; }
table.entries tr:target { background: #fff3c4; }
details { margin: .3em 0; }
details:target > summary, section:target > h2 { background: #fff3c4; }
summary { cursor: pointer; }
.legend { display: flex; flex-wrap: wrap; gap: .4em 1.4em; list-style: none; padding: 0; }
.legend svg { vertical-align: middle; margin-right: .35em; }
.note { color: var(--muted); }
@media print {
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  .scroll { overflow: visible; border: 0; }
  details { display: block; }
  .zoom-buttons { display: none; }
}
)page";

// The patterns: each kind's colour with its own marks, the hatching of
// bytes past the end, and the cross-hatching of overlaps.
constexpr const char* kPatterns = R"page(<svg class="patterns" width="0" height="0" style="position:absolute" aria-hidden="true"><defs>
<pattern id="p-header" width="6" height="6" patternUnits="userSpaceOnUse"><rect width="6" height="6" fill="#CC79A7"/><circle cx="3" cy="3" r="1.2" fill="#fff"/></pattern>
<pattern id="p-ifd" width="5" height="5" patternUnits="userSpaceOnUse"><rect width="5" height="5" fill="#0072B2"/><path d="M2.5 0V5" stroke="#fff" stroke-width="1"/></pattern>
<pattern id="p-value" width="5" height="5" patternUnits="userSpaceOnUse"><rect width="5" height="5" fill="#E69F00"/><path d="M0 2.5H5" stroke="#000" stroke-width=".7"/></pattern>
<pattern id="p-image-data" width="8" height="8" patternUnits="userSpaceOnUse"><rect width="8" height="8" fill="#009E73"/></pattern>
<pattern id="p-unreferenced" width="6" height="6" patternUnits="userSpaceOnUse"><rect width="6" height="6" fill="#f2f2f2"/><circle cx="3" cy="3" r=".7" fill="#888"/></pattern>
<pattern id="p-mixed" width="6" height="6" patternUnits="userSpaceOnUse"><rect width="6" height="6" fill="#999"/><rect width="3" height="3" fill="#56B4E9"/><rect x="3" y="3" width="3" height="3" fill="#56B4E9"/></pattern>
<pattern id="p-past-end" width="7" height="7" patternUnits="userSpaceOnUse" patternTransform="rotate(45)"><rect width="7" height="7" fill="#fff" fill-opacity=".35"/><path d="M0 0V7" stroke="#000" stroke-width="2.2"/></pattern>
<pattern id="p-overlap" width="6" height="6" patternUnits="userSpaceOnUse"><rect width="6" height="6" fill="#D55E00"/><path d="M0 0L6 6M6 0L0 6" stroke="#fff" stroke-width=".9"/></pattern>
<marker id="arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse"><path d="M0 0L10 5L0 10z" fill="#333"/></marker>
<marker id="arrow-back" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse"><path d="M0 0L10 5L0 10z" fill="#D55E00"/></marker>
</defs></svg>
)page";

// Widens and narrows the bar; without it the bar fits the width of the page.
// Room for what follows the tables' rows but the script: their notes
// and closing tags, the footer and the end of the page.
constexpr std::size_t kClosingRoom = 4096;

// The buttons are created by the script itself, so a page without scripts shows none that do
// nothing. The scale doubles or halves between 1 and 64: from the fitted width, "wider" gives
// 200%, then 400%, and "narrower" never goes below 100%. The length of this text is taken off the
// page's bound in tables(), so it may grow without pushing the page over.
constexpr const char* kScript = R"page(<script>
(function () {
  var scale = 1;
  document.querySelectorAll('.zoom-buttons').forEach(function (place) {
    var svg = document.getElementById(place.getAttribute('data-for'));
    [['wider', 2], ['narrower', 0.5], ['fit', 0]].forEach(function (choice) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = choice[0];
      button.addEventListener('click', function () {
        scale = choice[1] === 0 ? 1 : Math.max(1, Math.min(64, scale * choice[1]));
        svg.setAttribute('width', String(100 * scale) + '%');
      });
      place.appendChild(button);
    });
  });
})();
</script>
)page";

// Text into HTML, attributes as well: the markup characters escaped,
// control characters and bidirectional controls as \xNN; the text is
// decoded once, by the text rule (a name or value that is not UTF-8 reads
// as Latin-1).
std::string escaped(std::string_view text, TextReading reading) {
    // Decoding comes first and markup second, so whatever appendPrintable writes is escaped too.
    // The second pass can go byte by byte, because the bytes of a multi-byte UTF-8 character are
    // never equal to an ASCII markup character. The single quote is left as it is, so an attribute
    // that holds this text has to be written in double quotes.
    std::string readable;
    appendPrintable(readable, text, reading);
    std::string out;
    out.reserve(readable.size());
    for (char c : readable) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Text of the tool's own or from the file: as UTF-8 when it is.
std::string escaped(std::string_view text) { return escaped(text, readingOf(text)); }

// Only exactly 1 takes the singular; 0 takes the plural, as in "0 errors". Words that do not just
// add an s pass their plural as well: "entry", "entries".
std::string plural(std::size_t n, std::string_view one, std::string_view many = "") {
    if (n == 1) return fmt::format("1 {}", one);
    return many.empty() ? fmt::format("{} {}s", grouped(n), one) : fmt::format("{} {}", grouped(n), many);
}

// Two decimals are enough for SVG units, so 1.5 becomes "1.50". Without a locale option fmt writes
// a point whatever the locale, which SVG attributes need.
std::string number(double value) { return fmt::format("{:.2f}", value); }

// Used for the page's title and for the line under the heading, so the two agree. An interrupted
// run keeps its counts but marks them "so far", since they cover only the part that was checked.
std::string verdictText(const FileMap& map) {
    if (map.verdict == CheckVerdict::kWellFormed) return "well-formed";
    const std::string counts = plural(map.errors, "error") + ", " + plural(map.warnings, "warning");
    if (map.verdict == CheckVerdict::kInterrupted) return "interrupted (not a full check): " + counts + " so far";
    return counts;
}

// The end of a class name "verdict-..." that kStyle gives a border. The default takes the verdict
// with errors, and would also take a verdict added later without a case of its own.
std::string verdictClass(const FileMap& map) {
    switch (map.verdict) {
        case CheckVerdict::kWellFormed: return "well-formed";
        case CheckVerdict::kWarnings: return "warnings";
        case CheckVerdict::kInterrupted: return "interrupted";
        default: return "errors";
    }
}

// The fragments have to match the ids written elsewhere: "header" in bar(), "ifd-" and "e-" in
// tables(), "chain-" in chain(). The numbers are indexes from 0, unlike the numbers of findings,
// which start at 1. A target of another kind gives an empty string, and segment() then writes no
// link.
std::string targetHref(const MapTarget& target) {
    switch (target.kind) {
        case MapTarget::Kind::kHeader: return "#header";
        case MapTarget::Kind::kIfdTable: return fmt::format("#ifd-{}", target.ifd);
        case MapTarget::Kind::kEntry: return fmt::format("#e-{}-{}", target.ifd, target.entry);
        case MapTarget::Kind::kChainBox: return fmt::format("#chain-{}", target.ifd);
        default: return "";
    }
}

// The last offset named is inside the span: offset 8 with length 4 reads "offset 8 to 11 (4
// bytes)". An empty span has no last byte, and at offset 0 the subtraction would wrap, so it gets
// its offset alone.
std::string spanText(std::uint64_t offset, std::uint64_t length) {
    return length == 0 ? fmt::format("offset {}", grouped(offset))
                       : fmt::format("offset {} to {} ({})", grouped(offset), grouped(offset + length - 1),
                                     plural(length, "byte"));
}

// Appends the page to a string it does not own. It holds references to the map and to that string,
// so both have to outlive it. The string is also its measure of the page's size: tables() reads
// its length to know how many more rows fit.
class PageWriter {
public:
    PageWriter(const FileMap& map, std::string& out) : map_(map), out_(out) {}

    // The order of the calls is the order of the page. The tables have to come after the other
    // sections, since they spend what those have left of the page's bound; only the footer, the
    // script and the closing tags follow, and room is kept for them.
    void write() {
        const std::string name = escaped(map_.name);
        out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
        out_ += fmt::format("<title>taglens map: {} ({})</title>\n", name, escaped(verdictText(map_)));
        // The style goes in as an argument and not as part of the format string, so the braces of
        // the CSS are not taken for format fields.
        out_ += fmt::format("<style>{}</style>\n</head>\n<body>\n", kStyle);
        out_ += kPatterns;
        header(name);
        findings();
        bar();
        chain();
        tables();
        out_ += fmt::format("<footer class=\"note\"><p>Made by taglens map {}. Every region, entry and finding "
                            "links to the others; the picture needs no script.</p></footer>\n",
                            TAGLENS_VERSION);
        // The script looks for its places as soon as it is read, so it has to stand after the
        // elements it fills.
        out_ += kScript;
        out_ += "</body>\n</html>\n";
    }

private:
    // The one place where the main bar's scale is applied. Regions, overlaps, marks and the
    // end-of-file line all go through it, so they stay aligned whatever position barPosition gives
    // an offset.
    double x(std::uint64_t offset) const { return kBarLeft + barPosition(map_, offset) * kBarWidth; }
    double endOfFileX() const { return x(map_.fileLength); }

    void header(const std::string& name) {
        std::size_t mainIfds = 0, subIfds = 0;
        // The conditional picks one of the two counters and the increment is applied to that one;
        // an IFD with a parent is a sub-IFD.
        for (const MapIfd& ifd : map_.ifds) ++(ifd.parent ? subIfds : mainIfds);
        out_ += fmt::format("<header>\n<h1>{}</h1>\n<p class=\"facts\">{} &middot; {} in the chain", name,
                            plural(map_.fileLength, "byte"), plural(mainIfds, "IFD"));
        if (subIfds > 0) out_ += fmt::format(", {}", plural(subIfds, "sub-IFD"));
        out_ += fmt::format(" &middot; <span class=\"verdict verdict-{}\" id=\"verdict\">{}</span></p>\n",
                            verdictClass(map_), escaped(verdictText(map_)));
        if (map_.verdict == CheckVerdict::kInterrupted)
            out_ += "<p class=\"note\" id=\"interrupted\"><strong>The map was cut:</strong> the run was interrupted "
                    "before the check reached the end of the file, so this page shows only the part checked until "
                    "then (the <code>check-limit</code> finding says where) and is no verdict on the whole "
                    "file.</p>\n";
        out_ += "</header>\n";
    }

    void findings() {
        out_ += "<section id=\"findings\">\n<h2>Findings</h2>\n";
        // With nothing to list the function leaves early, so this branch closes the section
        // itself.
        if (map_.findings.empty()) {
            out_ += "<p class=\"note\">None: taglens check finds the file well-formed.</p>\n</section>\n";
            return;
        }
        out_ += "<ol class=\"findings\">\n";
        // The number shown is the index plus 1, and marks() counts the same vector in the same
        // way. That shared order is what makes finding-3 and f-3 the same finding, so neither side
        // may sort or filter the list on its own.
        for (std::size_t i = 0; i < map_.findings.size(); ++i) {
            const MapFinding& placed = map_.findings[i];
            const CodeInfo& info = codeInfo(placed.finding.code);
            const char* severity = info.severity == Severity::kError ? "error" : "warning";
            out_ += fmt::format("<li id=\"finding-{}\" class=\"finding {}\" data-code=\"{}\">", i + 1, severity,
                                info.name);
            // The link is written under the same condition by which markRows() gives a mark on the
            // main bar: the finding has a span. So the link has a target there.
            if (placed.span) out_ += fmt::format("<a href=\"#f-{}\">on the bar</a> ", i + 1);
            out_ += fmt::format("<span class=\"severity\">{}</span> <code>{}</code> {}: {}", severity, info.name,
                                escaped(whereText(placed.finding.where, WhereDigits::kGrouped)), escaped(placed.finding.message));
            // The map's own description of the repair is preferred; when it is empty, a general
            // sentence stands in for it.
            if (placed.finding.fixable)
                out_ += fmt::format("<p class=\"repair\"><strong>fixable:</strong> {}</p>",
                                    escaped(placed.repair.empty() ? "taglens fix repairs it" : placed.repair));
            out_ += "</li>\n";
        }
        out_ += "</ol>\n";
        // Findings that were counted but not kept have no number, line or mark on the page, just a
        // count for each code.
        for (const auto& [code, count] : map_.notListed)
            out_ += fmt::format("<p class=\"note\">... and {} more <code>{}</code> not listed.</p>\n", grouped(count),
                                escaped(code));
        out_ += "</section>\n";
    }

    // One segment as a rectangle in a bar drawn by `at`; `id` only on the main bar.
    template <typename Position>
    void segment(const MapSegment& s, Position at, std::size_t index, bool withId, double top, double clipRight) {
        // The position function decides the scale, so the main bar and the zooms share this code.
        // With withId the rectangle gets its id and the part past the end is drawn; the copies in
        // a zoom have neither, since an id may occur only once in a page.
        const KindStyle& style = styleOf(s.kind);
        const double left = at(s.offset);
        // The in-file part stops at clipRight: the end of the file on the main bar, the right edge
        // of the picture in a zoom.
        const double inFileRight = std::min(at(s.offset + s.length), clipRight);
        // The minimum also covers a region that starts beyond clipRight, where the difference is
        // negative; SVG does not allow a negative width. On a bar to scale the 8 bytes of a header
        // in a file of 1,000,000 would be 0.008 units wide, and are drawn 1.5 wide.
        const double width = std::max(inFileRight - left, kMinimumWidth);
        const std::string href = targetHref(s.target);
        // The length counts the bytes inside the file and pastEnd those beyond it, so their sum is
        // what the entry claims. A region at 90 with length 10 and pastEnd 5 reads "offset 90 to
        // 104 (15 bytes), 5 bytes of them past the end of the file", while its data-length stays
        // 10.
        std::string title = fmt::format("{}: {}", s.label, spanText(s.offset, s.length + s.pastEnd));
        if (s.pastEnd > 0) title += fmt::format(", {} of them past the end of the file", plural(s.pastEnd, "byte"));
        if (s.overlapped) title += ", overlapping another region";
        if (!href.empty()) out_ += fmt::format("<a href=\"{}\">", href);
        out_ += fmt::format(
            "<rect class=\"region kind-{}{}\"{} data-kind=\"{}\" data-offset=\"{}\" data-length=\"{}\" "
            "data-past-end=\"{}\" data-count=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"url(#{})\">"
            "<title>{}</title></rect>",
            style.name, s.overlapped ? " overlapped" : "", withId ? fmt::format(" id=\"r-{}\"", index) : "",
            style.name, s.offset, s.length, s.pastEnd, s.count, number(left), number(top), number(width),
            number(kBarHeight), style.pattern, escaped(title));
        if (s.pastEnd > 0 && withId) {
            // A region that straddles the end continues from the end-of-file line; one that lies
            // wholly beyond it starts at its own offset. Either gets at least the minimum width.
            const double from = std::max(left, endOfFileX());
            const double to = std::max(x(s.offset + s.length + s.pastEnd), from + kMinimumWidth);
            // Two rectangles of the same size: the kind's own fill, then the hatching over it,
            // which is partly transparent so that the kind still shows. SVG paints in document
            // order, so the hatching has to come second.
            out_ += fmt::format(
                "<rect class=\"past-end kind-{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"url(#{})\"/>"
                "<rect class=\"past-end-hatch\" data-of=\"r-{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                "fill=\"url(#p-past-end)\"><title>{}</title></rect>",
                style.name, number(from), number(top), number(to - from), number(kBarHeight), style.pattern, index,
                number(from), number(top), number(to - from), number(kBarHeight), escaped(title));
        }
        // The width tested is that of the in-file part, since the label is written inside it; a
        // region that lies mostly past the end may have its title alone.
        if (width >= kLabelledWidth) {
            std::string text = s.label;
            const auto fits = static_cast<std::size_t>(width / kLabelCharacterWidth);
            // At the least width of 60 there is room for 60 / 6.2, so 9 characters, and a longer
            // label keeps its first 6 and gets three dots. The test against 3 keeps the unsigned
            // subtraction from wrapping if the constants are ever made small enough.
            if (text.size() > fits) text = text.substr(0, fits > 3 ? fits - 3 : 0) + "...";
            out_ += fmt::format("<text class=\"region-label\" x=\"{}\" y=\"{}\">{}</text>", number(left + 3),
                                number(top + kBarHeight / 2 + 4), escaped(text));
        }
        if (!href.empty()) out_ += "</a>";
        out_ += "\n";
    }

    void bar() {
        out_ += "<section id=\"layout\">\n<h2>The file to scale</h2>\n";
        out_ += fmt::format(
            "<p class=\"note\">One bar for the whole file, {} from offset 0 on the left. Each region links to its "
            "entry; hover for its offsets. Regions narrower than a line are drawn {} units wide.",
            plural(map_.fileLength, "byte"), number(kMinimumWidth));
        // The subtraction below is sound only under this condition, as the offsets are unsigned.
        // The words "not to scale" are added when the claims reach further past the end than the
        // file is long: for 1,000 bytes, an end at 2,500 is called squeezed and one at 1,800 is
        // not.
        if (map_.drawnEnd > map_.fileLength)
            out_ += fmt::format(" Past the dashed line at the end of the file, hatched, is what entries claim "
                                "beyond it, up to offset {}{}.",
                                grouped(map_.drawnEnd),
                                map_.drawnEnd - map_.fileLength > map_.fileLength ? " (squeezed: not to scale)" : "");
        // Fewer segments than regions means that some were drawn together, and the reader is told
        // so; with equal counts there is nothing to explain.
        if (map_.segments.size() < map_.regionCount)
            out_ += fmt::format(" {} regions are drawn as {}: strips of one IFD and IFDs in a row as one run, "
                                "and on a large file the regions in each thousandth of the bar as one.",
                                grouped(map_.regionCount), plural(map_.segments.size(), "segment"));
        out_ += "</p>\n";

        // The main bar's scale as a function object, the form in which the lane and the marks take
        // it. They get no window with it, so that every span counts.
        const auto whole = [this](std::uint64_t o) { return x(o); };
        // The rows are laid out before anything is drawn, because the viewBox at the head of the
        // SVG needs the final height. With one row that is 88 + 12 + 16 = 116. The same vector
        // goes to marks() later, so the height and the drawing cannot disagree.
        const std::vector<std::size_t> rowOf = markRows(whole, std::nullopt);
        const double height = kMarksTop + rowCount(rowOf) * (kMarkHeight + kMarkRowGap) + 16;
        const double width = kBarLeft + kBarWidth + kBarRight;
        // The script finds the picture through data-for, which has to be the id of the SVG below.
        out_ += "<div class=\"zoom-buttons\" data-for=\"bar\"></div>\n<div class=\"scroll\">\n";
        out_ += fmt::format(
            "<svg id=\"bar\" xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" viewBox=\"0 0 {} {}\" role=\"img\" "
            "aria-label=\"the bytes of the file by kind\">\n",
            number(width), number(height));
        overlapLane(whole, std::nullopt);
        out_ += "<g class=\"regions\">\n";
        // The index in map_.segments becomes the id r-N, and tables() links to it through the
        // segment numbers of IFDs and entries. Each segment therefore has to be drawn under its
        // own index.
        for (std::size_t i = 0; i < map_.segments.size(); ++i)
            segment(map_.segments[i], [this](std::uint64_t o) { return x(o); }, i, true, kBarTop, endOfFileX());
        out_ += "</g>\n";
        const double end = endOfFileX();
        // The label stands on the side with more room: left of the line, ending 4 units before it,
        // when the line is beyond 510, the middle of the bar, and otherwise to its right. The
        // arguments are numbered because the line's x is used twice and the anchor is passed last.
        out_ += fmt::format(
            "<line class=\"end-of-file\" x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/>"
            "<text x=\"{3}\" y=\"{4}\" text-anchor=\"{6}\">end of file, {5}</text>\n",
            number(end), number(kOverlapTop - 6), number(kBarTop + kBarHeight + 4),
            number(end > kBarLeft + kBarWidth / 2 ? end - 4 : end + 4), number(kOverlapTop - 8),
            plural(map_.fileLength, "byte"), end > kBarLeft + kBarWidth / 2 ? "end" : "start");
        out_ += fmt::format("<text x=\"{}\" y=\"{}\">0</text>\n", number(kBarLeft), number(kBarTop + kBarHeight + 7));
        marks(whole, rowOf, true);
        out_ += "</svg>\n</div>\n";
        zooms();
        legend();
        // This paragraph is what a link to the header leads to, by its id. The offset shown is
        // that of the first IFD in the map, or 0 when there is none.
        out_ += fmt::format(
            "<p id=\"header\" class=\"note\">The header: bytes 0 to 7, the byte order II, the number 42 and the "
            "offset of IFD 1 ({}).</p>\n</section>\n",
            map_.ifds.empty() ? std::string("0") : grouped(map_.ifds.front().offset));
    }

    // Whether a span lies (partly) in the window; any does with none.
    static bool inWindow(const MapSpan& span, const std::optional<MapSpan>& window) {
        if (!window) return true;
        // Ends are exclusive, and an empty span counts as one byte so that it can still be shown.
        // For a window of 100 bytes at 100, an empty span at 100 is in and one at 200 is out, as
        // is a span of 10 bytes at 90, which ends just before the window.
        const std::uint64_t end = std::max(span.offset + span.length, span.offset + 1);
        return span.offset < window->offset + window->length && end > window->offset;
    }

    // The bytes two regions claim, in a lane above the bar, labelled only
    // when there are some.
    template <typename Position>
    void overlapLane(Position at, const std::optional<MapSpan>& window) {
        // The rectangles are gathered apart, because the label and the group's opening tag go
        // before them and yet depend on whether any was found.
        std::string lane;
        for (const MapSpan& span : map_.overlaps) {
            if (!inWindow(span, window)) continue;
            // The data attributes keep the full span, while the drawing follows the position
            // function, which in a zoom cuts it at the window's edges.
            lane += fmt::format(
                "<rect class=\"overlap\" data-offset=\"{}\" data-length=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" "
                "height=\"{}\" fill=\"url(#p-overlap)\"><title>{}</title></rect>\n",
                span.offset, span.length, number(at(span.offset)), number(kOverlapTop),
                number(std::max(at(span.offset + span.length) - at(span.offset), kMinimumWidth)),
                number(kOverlapHeight), escaped("claimed twice: " + spanText(span.offset, span.length)));
        }
        if (lane.empty()) return;
        out_ += fmt::format("<text x=\"{}\" y=\"{}\">overlaps</text>\n", number(kBarLeft), number(kOverlapTop - 3));
        out_ += "<g class=\"overlaps\">\n" + lane + "</g>\n";
    }

    // How wide a mark's number is drawn, after it.
    static double labelWidth(std::size_t number) {
        // The 2 is the gap between a mark and its number, the same one marks() leaves when it
        // places the text. The number 12 takes 2 + 2 * 6.2 = 14.4 units.
        return 2 + kLabelCharacterWidth * static_cast<double>(std::to_string(number).size());
    }

    // The row of each finding's mark below the bar (kNoMark for one not
    // drawn: no span, or none in the window): a mark and its number go on
    // the first row where they cover nothing drawn, so that no two overlap.
    template <typename Position>
    std::vector<std::size_t> markRows(Position at, const std::optional<MapSpan>& window) const {
        std::vector<std::size_t> rowOf;
        // For each row, the x from which it is free again.
        std::vector<double> rowEnds;
        for (std::size_t i = 0; i < map_.findings.size(); ++i) {
            const MapFinding& f = map_.findings[i];
            if (!f.span || !inWindow(*f.span, window)) {
                // The place is filled even without a mark, so that rowOf[i] always belongs to
                // finding i.
                rowOf.push_back(kNoMark);
                continue;
            }
            const double left = at(f.span->offset);
            // The same minimum width as in marks(), so that the room reserved is the room used.
            const double right = std::max(at(f.span->offset + f.span->length), left + kMinimumWidth);
            // Rows are tried from the top. A mark at 100, 1.5 wide and numbered 1, keeps row 0
            // until 101.5 + 8.2 + 3 = 112.7; one at 105 then goes to row 1 and one at 115 back to
            // row 0. The findings need not be in order of offset: one that lies left of a mark
            // already placed just goes to a lower row, which costs height but never overlaps.
            std::size_t row = 0;
            while (row < rowEnds.size() && rowEnds[row] > left) ++row;
            if (row == rowEnds.size()) rowEnds.push_back(0);
            rowEnds[row] = right + labelWidth(i + 1) + kMarkRowGap;
            rowOf.push_back(row);
        }
        return rowOf;
    }

    static std::size_t rowCount(const std::vector<std::size_t>& rowOf) {
        // Starts at 1, so there is room for one row even when no finding has a mark. The caller
        // has to ask separately whether there is any, as zooms() does.
        std::size_t rows = 1;
        for (std::size_t row : rowOf)
            if (row != kNoMark) rows = std::max(rows, row + 1);
        return rows;
    }

    // The marks on their rows; those of the main bar carry the id a
    // finding's link leads to.
    template <typename Position>
    void marks(Position at, const std::vector<std::size_t>& rowOf, bool withIds) {
        // The rows have to come from markRows() with the same position function, or the marks may
        // cover one another.
        out_ += "<g class=\"marks\">\n";
        for (std::size_t i = 0; i < map_.findings.size(); ++i) {
            const MapFinding& f = map_.findings[i];
            // This also guards the span used below: a finding without one was given kNoMark.
            if (rowOf[i] == kNoMark) continue;
            const CodeInfo& info = codeInfo(f.finding.code);
            const char* severity = info.severity == Severity::kError ? "error" : "warning";
            const double left = at(f.span->offset);
            const double width = std::max(at(f.span->offset + f.span->length) - left, kMinimumWidth);
            const double top = kMarksTop + rowOf[i] * (kMarkHeight + kMarkRowGap);
            // The mark links back to its line in the list, as that line links to the mark. In a
            // zoom the id is left out, so the list's link goes to the mark on the main bar. The id
            // is the last argument, 12, though it stands near the front of the text.
            out_ += fmt::format(
                "<a href=\"#finding-{0}\"><rect {12}class=\"mark {1}\" data-code=\"{2}\" data-offset=\"{3}\" "
                "data-length=\"{4}\" x=\"{5}\" y=\"{6}\" width=\"{7}\" height=\"{8}\"><title>{0}. {2}: {9}</title></rect>"
                "<text class=\"mark-number\" x=\"{10}\" y=\"{11}\">{0}</text></a>\n",
                i + 1, severity, info.name, f.span->offset, f.span->length, number(left), number(top), number(width),
                number(kMarkHeight), escaped(f.finding.message), number(left + width + 2), number(top + kMarkHeight - 1),
                withIds ? fmt::format("id=\"f-{}\" ", i + 1) : std::string());
        }
        out_ += "</g>\n";
    }

    void zooms() {
        for (std::size_t z = 0; z < map_.zooms.size(); ++z) {
            const MapZoom& zoom = map_.zooms[z];
            const MapSpan window = zoom.window;
            // Offsets outside the window are moved to its nearer edge, so a region or span that
            // crosses the edge is cut there, and the subtraction cannot wrap. For a window of 200
            // bytes at 1,000, offset 1,050 lies at 10 + 50 / 200 * 1000 = 260, offset 900 at 10
            // and offset 1,300 at 1,010. The window has to hold at least one byte, as its length
            // is the divisor.
            auto at = [&](std::uint64_t offset) {
                const std::uint64_t clipped = std::clamp(offset, window.offset, window.offset + window.length);
                return kBarLeft + static_cast<double>(clipped - window.offset) / window.length * kBarWidth;
            };
            out_ += fmt::format("<h3>Bytes {} to {}, to their own scale</h3>\n", grouped(window.offset),
                                grouped(window.offset + window.length - 1));
            // Its own overlap lane and marks, laid out at its scale.
            const std::vector<std::size_t> rowOf = markRows(at, window);
            // Asked here because rowCount() gives 1 even without a mark. A zoom with none ends at
            // 88, just under its offsets; with one row of marks it is 104 high.
            const bool anyMark = std::any_of(rowOf.begin(), rowOf.end(), [](std::size_t r) { return r != kNoMark; });
            const double height =
                anyMark ? kMarksTop + rowCount(rowOf) * (kMarkHeight + kMarkRowGap) + 4 : kBarTop + kBarHeight + 12;
            out_ += fmt::format(
                "<div class=\"scroll\"><svg class=\"zoom\" id=\"zoom-{}\" xmlns=\"http://www.w3.org/2000/svg\" "
                "width=\"100%\" viewBox=\"0 0 {} {}\">\n",
                z + 1, number(kBarLeft + kBarWidth + kBarRight), number(height));
            overlapLane(at, window);
            out_ += "<g class=\"regions\">\n";
            for (const MapSegment& s : zoom.segments) segment(s, at, 0, false, kBarTop, kBarLeft + kBarWidth);
            // The window's ends under the bar, clear of the overlap lane above it.
            out_ += fmt::format("</g><text x=\"{}\" y=\"{}\">{}</text><text x=\"{}\" y=\"{}\" "
                                "text-anchor=\"end\">{}</text>\n",
                                number(kBarLeft), number(kBarTop + kBarHeight + 7), grouped(window.offset),
                                number(kBarLeft + kBarWidth), number(kBarTop + kBarHeight + 7),
                                grouped(window.offset + window.length));
            if (anyMark) marks(at, rowOf, false);
            out_ += "</svg></div>\n";
        }
    }

    void legend() {
        out_ += "<ul class=\"legend\">\n";
        // The pattern and the text go in without escaping, so they have to be the program's own
        // text, already fit for HTML.
        auto swatch = [&](const char* pattern, const char* text, const char* extra) {
            out_ += fmt::format(
                "<li><svg width=\"28\" height=\"16\" viewBox=\"0 0 28 16\">{}<rect width=\"28\" height=\"16\" "
                "fill=\"url(#{})\" stroke=\"#000\" stroke-width=\".5\"/></svg>{}</li>\n",
                extra, pattern, text);
        };
        // The legend is drawn from the same table as the regions, so a new kind appears here
        // without a further change.
        for (const KindStyle& style : kKindStyles) swatch(style.pattern, style.legend, "");
        swatch("p-past-end", "past the end of the file (hatched over its kind)", "");
        swatch("p-overlap", "bytes two regions claim (above the bar; the regions get a dashed red edge)", "");
        // The marks are coloured by their classes in kStyle and not by a pattern, so their
        // swatches use those classes too.
        out_ += "<li><svg width=\"28\" height=\"16\" viewBox=\"0 0 28 16\"><rect class=\"mark error\" width=\"28\" "
                "height=\"7\" y=\"4\"/></svg>error found there</li>\n";
        out_ += "<li><svg width=\"28\" height=\"16\" viewBox=\"0 0 28 16\"><rect class=\"mark warning\" width=\"28\" "
                "height=\"7\" y=\"4\"/></svg>warning found there</li>\n";
        out_ += "</ul>\n";
    }

    void chain() {
        out_ += "<section id=\"chain\">\n<h2>The chain of IFDs</h2>\n";
        if (map_.ifds.empty()) {
            out_ += "<p class=\"note\">The file has no IFD.</p>\n</section>\n";
            return;
        }
        // Rows: each drawn IFD in chain order, and one row for those left out.
        std::vector<std::optional<std::uint32_t>> rows;
        // From an IFD's index to its row in the picture; SIZE_MAX means that it has no box, and is
        // tested before a link to or from it is drawn.
        std::vector<std::size_t> rowOf(map_.ifds.size(), SIZE_MAX);
        bool leftOutShown = false;
        // The first main IFD without a box adds the one row for those left out; further ones, and
        // sub-IFDs without a box, add nothing. For main IFDs 0 to 3 with 1 and 2 left out, the
        // rows are 0, none, 3, and IFD 3 has row 2.
        for (std::uint32_t i : map_.chainOrder) {
            const MapIfd& ifd = map_.ifds[i];
            if (!ifd.boxed) {
                if (!ifd.parent && !leftOutShown) {
                    rows.push_back(std::nullopt);
                    leftOutShown = true;
                }
                continue;
            }
            rowOf[i] = rows.size();
            rows.push_back(i);
        }
        std::size_t depthMost = 0;
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i)
            if (map_.ifds[i].boxed) depthMost = std::max(depthMost, depth(i));
        // The width covers the deepest box drawn and the labels to its right. The left margin is
        // added separately, so for main IFDs alone the picture is 720 + 48 = 768 units wide.
        const double width = kChainLeft + kBoxWidth + depthMost * kDepthIndent + kChainLabelRoom;
        const double height = rows.size() * kRowHeight + 10;
        // The boxes start at 48, since a link back bends up to 28 units to the left of them and
        // would otherwise be cut by the picture's edge.
        const double left = kChainLeft + kLoopReach * 2;
        // Unlike the bar, the picture has a fixed width in pixels equal to its viewBox, so a deep
        // chain scrolls and its text keeps its size.
        out_ += fmt::format("<div class=\"scroll\"><svg id=\"chain-picture\" xmlns=\"http://www.w3.org/2000/svg\" "
                            "width=\"{0}\" viewBox=\"0 0 {0} {1}\">\n",
                            number(width + left), number(height));
        // This takes the index of an IFD, while boxY below takes a row; both are plain integers,
        // so the compiler will not notice a mix-up. An IFD two levels down has its box at 48 + 400
        // = 448.
        auto boxX = [&](std::uint32_t i) { return left + depth(i) * kDepthIndent; };
        // Row 2 starts at 6 + 2 * 46 = 98.
        auto boxY = [&](std::size_t row) { return 6 + row * kRowHeight; };
        // Links along the main chain, and from each IFD to its sub-IFDs.
        std::optional<std::size_t> previousMainRow;
        // The links are drawn in a pass of their own before the boxes, so that the boxes are
        // painted over them.
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // The row for the IFDs left out counts as part of the main chain, so the arrows lead
            // into it and out of it.
            const bool main = !rows[row] || !map_.ifds[*rows[row]].parent;
            if (main) {
                if (previousMainRow)
                    out_ += fmt::format(
                        "<line class=\"chain-link\" x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" marker-end=\"url(#arrow)\"/>\n",
                        number(left + 20), number(boxY(*previousMainRow) + kBoxHeight), number(boxY(row)));
                // Rows of sub-IFDs in between leave this alone, so the next arrow runs from the
                // last main box past them. It goes down at x 68, clear of their boxes, which start
                // at 248 or further right.
                previousMainRow = row;
            }
            if (!rows[row] || !map_.ifds[*rows[row]].parent) continue;
            const std::uint32_t child = *rows[row];
            const std::uint32_t parent = *map_.ifds[child].parent;
            // When the parent has no box there is nothing to draw the link from, and the sub-IFD's
            // box stands without one.
            if (rowOf[parent] == SIZE_MAX) continue;
            // Down from a point 40 units into the parent's lower edge to the middle of the child's
            // height, then right to the child's left edge.
            out_ += fmt::format("<path class=\"chain-link\" d=\"M{} {}V{}H{}\" marker-end=\"url(#arrow)\"/>\n",
                                number(boxX(parent) + 40), number(boxY(rowOf[parent]) + kBoxHeight),
                                number(boxY(row) + kBoxHeight / 2), number(boxX(child)));
        }
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const double y = boxY(row);
            if (!rows[row]) {
                out_ += fmt::format(
                    "<rect class=\"box left-out\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>"
                    "<text x=\"{}\" y=\"{}\">... {} left out ...</text>\n",
                    number(left), number(y), number(kBoxWidth), number(kBoxHeight), number(left + 8),
                    number(y + 21), plural(map_.boxesLeftOut, "IFD"));
                continue;
            }
            const std::uint32_t i = *rows[row];
            const MapIfd& ifd = map_.ifds[i];
            const double bx = boxX(i);
            if (ifd.tabled) out_ += fmt::format("<a href=\"#ifd-{}\">", i);
            // The box shows the last part of the name and the indent shows the rest; the whole
            // name is kept in data-name. The id is the one that targetHref() and the tables link
            // to.
            out_ += fmt::format(
                "<rect class=\"box{}\" id=\"chain-{}\" data-name=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>"
                "<text x=\"{}\" y=\"{}\" font-weight=\"600\">{}</text><text x=\"{}\" y=\"{}\">offset {}, {}</text>",
                ifd.parent ? " sub" : "", i, escaped(ifd.name), number(bx), number(y), number(kBoxWidth),
                number(kBoxHeight), number(bx + 8), number(y + 14), escaped(shortName(ifd.name)), number(bx + 8),
                number(y + 27), grouped(ifd.offset), plural(ifd.entryCount, "entry", "entries"));
            if (ifd.tabled) out_ += "</a>";
            out_ += "\n";
        }
        for (const MapBackLink& link : map_.backLinks) {
            // A link with an end that has no box cannot be drawn; its label is written as a note
            // under the picture by the loop after the SVG.
            if (rowOf[link.from] == SIZE_MAX || rowOf[link.to] == SIZE_MAX) continue;
            const double fromX = boxX(link.from), toX = boxX(link.to);
            // Out of the lower part of the box it leaves, into the upper part
            // of the one it reaches, so that a link to itself is a loop too.
            const double fromY = boxY(rowOf[link.from]) + kBoxHeight * 0.75;
            const double toY = boxY(rowOf[link.to]) + kBoxHeight * 0.25;
            // Both control points of the curve lie 28 units left of the leftmost of the two boxes.
            // A link of the first main IFD to itself leaves at (48, 31.5), bends towards x 20 and
            // comes back at (48, 14.5).
            const double bend = std::min(fromX, toX) - kLoopReach * 2;
            out_ += fmt::format(
                "<path class=\"back-link\" data-from=\"{}\" data-to=\"{}\" d=\"M{} {}C{} {} {} {} {} {}\" "
                "marker-end=\"url(#arrow-back)\"><title>{}</title></path>"
                "<text class=\"back-link-label\" x=\"{}\" y=\"{}\">&#8634; {}</text>\n",
                escaped(map_.ifds[link.from].name), escaped(map_.ifds[link.to].name), number(fromX), number(fromY),
                number(bend), number(fromY), number(bend), number(toY), number(toX), number(toY), escaped(link.label),
                number(fromX + kBoxWidth + 8), number(fromY + 4), escaped(link.label));
        }
        out_ += "</svg></div>\n";
        for (const MapBackLink& link : map_.backLinks)
            if (rowOf[link.from] == SIZE_MAX || rowOf[link.to] == SIZE_MAX)
                out_ += fmt::format("<p class=\"note\">&#8634; {}</p>\n", escaped(link.label));
        out_ += "</section>\n";
    }

    // Counts the steps up to a main IFD, which has depth 0. The parents have to end at such an
    // IFD: a circle among them would keep the loop from ending.
    std::size_t depth(std::uint32_t i) const {
        std::size_t d = 0;
        for (std::optional<std::uint32_t> up = map_.ifds[i].parent; up; up = map_.ifds[*up].parent) ++d;
        return d;
    }

    // The part after the last " / ", so that "A / B / C" gives "C"; a name without the separator
    // is returned whole.
    static std::string shortName(const std::string& name) {
        std::size_t cut = name.rfind(" / ");
        return cut == std::string::npos ? name : name.substr(cut + 3);
    }

    void tables() {
        out_ += "<section id=\"ifds\">\n<h2>Entries of each IFD</h2>\n";
        std::size_t tabled = 0, left = 0;
        for (const MapIfd& ifd : map_.ifds) ++(ifd.tabled ? tabled : left);
        // With few tables the reader sees them at once; from four on they start closed.
        const bool open = tabled <= 3;
        // What the page may still take for rows: room is kept for the
        // notes, the footer and the script after them.
        const std::size_t rowsEnd = kMostPageBytes - std::string_view(kScript).size() - kClosingRoom;
        // Totals for the note at the end. Every branch below that leaves out rows for the page's
        // bound has to add to both, or the note would be missing or too low.
        std::size_t rowsLeftOut = 0, tablesCut = 0;
        std::string row;
        for (std::uint32_t i : map_.chainOrder) {
            const MapIfd& ifd = map_.ifds[i];
            if (!ifd.tabled) continue;
            // From here on whole tables are passed over, but the loop goes on so that their rows
            // are still counted.
            if (out_.size() >= rowsEnd) {
                rowsLeftOut += ifd.entries.size();
                ++tablesCut;
                continue;
            }
            out_ += fmt::format("<details id=\"ifd-{}\"{}>\n<summary><strong>{}</strong> at offset {}: {}</summary>\n",
                                i, open ? " open" : "", escaped(ifd.name), grouped(ifd.offset),
                                plural(ifd.entryCount, "entry", "entries"));
            out_ += "<p class=\"note\">";
            // Either link may be missing, so the dot between them is written only when the second
            // one follows.
            if (ifd.segment)
                out_ += fmt::format("<a href=\"#r-{}\">its bytes on the bar</a>{}", *ifd.segment,
                                    ifd.boxed ? " &middot; " : "");
            if (ifd.boxed) out_ += fmt::format("<a href=\"#chain-{}\">its place in the chain</a>", i);
            out_ += "</p>\n";
            if (ifd.entries.empty()) {
                // An empty list has two meanings: the rows were dropped for the bound, which
                // counts as a table cut, or the file holds none of the entries.
                if (ifd.entriesLeftOut > 0) {
                    rowsLeftOut += ifd.entriesLeftOut;
                    ++tablesCut;
                }
                out_ += ifd.entriesLeftOut > 0 ? "<p class=\"note\">Its entries are left out (the page's bound).</p>\n</details>\n"
                                               : "<p class=\"note\">No entry lies in the file.</p>\n</details>\n";
                continue;
            }
            out_ += "<table class=\"entries\"><thead><tr><th>tag</th><th>name</th><th>type</th><th>count</th>"
                    "<th>offset</th><th>value</th></tr></thead>\n<tbody>\n";
            // Declared outside the loop because its value after it is needed: the number of rows
            // written, whether the loop ran out or broke off.
            std::size_t shown = 0;
            for (; shown < ifd.entries.size(); ++shown) {
                const MapEntry& entry = ifd.entries[shown];
                // The IFD's path chooses the set of names, since the same tag number can mean
                // different things in different kinds of IFD.
                std::string_view name = tagName(entry.tag, tiff::tagSpaceOfPath(ifd.name));
                std::string_view type = typeName(entry.type);
                // The number links to the value's region on the bar when the entry has one; an
                // entry without one shows the plain number.
                const std::string tagCell =
                    entry.segment ? fmt::format("<a href=\"#r-{}\">{}</a>", *entry.segment, entry.tag)
                                  : std::to_string(entry.tag);
                // The row is built apart so that its size is known before it is added. An unknown
                // tag leaves the name empty, and an unknown type is shown by its number. The value
                // is escaped by the reading stored with it, and not by one guessed again from its
                // text. The row's id counts from 0, as the entry numbers in targetHref() have to.
                row = fmt::format(
                    "<tr id=\"e-{}-{}\"><td class=\"number\">{}</td><td>{}</td><td>{}</td><td class=\"number\">{}</td>"
                    "<td class=\"number\">{}</td><td><code>{}</code></td></tr>\n",
                    i, shown, tagCell, name.empty() ? "" : std::string(name),
                    type.empty() ? fmt::format("{}", entry.type) : std::string(type), grouped(entry.count),
                    entry.valueOffset ? grouped(*entry.valueOffset) : std::string("in the entry"),
                    escaped(entry.value, entry.valueUtf8 ? TextReading::kUtf8 : TextReading::kLatin1));
                // A row is written whole or not at all, so the table stays well formed when the
                // bound is reached.
                if (out_.size() + row.size() > rowsEnd) break;
                out_ += row;
            }
            // The entries held but not written, and those the map had already dropped: with 200
            // held, 150 written and 30 dropped before, 80 are left out. Only when this is 0 does
            // the other note apply, where the IFD claims more entries than the map holds. Then a
            // list shorter than the table's limit means that the file ended first, and a full one
            // that the limit did.
            const std::size_t leftOut = ifd.entries.size() - shown + ifd.entriesLeftOut;
            if (leftOut > 0) {
                rowsLeftOut += leftOut;
                ++tablesCut;
                out_ += fmt::format("<tr><td colspan=\"6\" class=\"note\">... {} not shown (the page's bound)</td></tr>\n",
                                    plural(leftOut, "more entry", "more entries"));
            } else if (ifd.entries.size() < ifd.entryCount)
                out_ += fmt::format("<tr><td colspan=\"6\" class=\"note\">... {} {}</td></tr>\n",
                                    plural(ifd.entryCount - ifd.entries.size(), "more entry", "more entries"),
                                    ifd.entries.size() < kMostTableEntries ? "past the end of the file"
                                                                           : "not shown (a table shows at most " +
                                                                                 grouped(kMostTableEntries) + ")");
            out_ += "</tbody></table>\n</details>\n";
        }
        if (rowsLeftOut > 0)
            out_ += fmt::format(
                "<p class=\"note\" id=\"page-bound\">{} of {} are left out: a page holds at most {} rows of "
                "entries and {} bytes. <code>taglens list</code> prints every entry.</p>\n",
                plural(rowsLeftOut, "entry", "entries"), plural(tablesCut, "table"), grouped(kMostTableRows),
                grouped(kMostPageBytes));
        // IFDs that were never to have a table are told apart from tables cut by the page's size,
        // so both notes can appear.
        if (left > 0)
            out_ += fmt::format(
                "<p class=\"note\">The tables of {} more are left out: a page holds at most {} (and every IFD a "
                "finding names). <code>taglens list</code> prints every entry.</p>\n",
                plural(left, "IFD"), grouped(kMostTables));
        out_ += "</section>\n";
    }

    const FileMap& map_;
    std::string& out_;
};

}  // namespace

// The writer works on the local string by reference and is gone after its statement, so the string
// is complete and free to be returned.
std::string mapHtml(const FileMap& map) {
    std::string out;
    PageWriter(map, out).write();
    return out;
}

}  // namespace tool
