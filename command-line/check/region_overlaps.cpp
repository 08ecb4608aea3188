// The sweep: regions sorted by offset, each compared with the one reaching
// furthest among those before it. Every region that overlaps an earlier
// one is reported once, against that one. Two values at the same offset
// with the same length are one value shared by two entries (writers share
// a BitsPerSample or a resolution among pages): not a finding. Two strips
// or tiles that are the same bytes are a warning of their own.
#include "check/region_overlaps.h"

#include <fmt/core.h>

#include <algorithm>

#include "tiff/tiff_fields.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

std::string describe(const CheckReport& report, const Region& region) {
    const std::string& ifd = report.ifds.empty() ? std::string() : report.ifds[region.ifd].name;
    switch (region.kind) {
        case RegionKind::kHeader: return "the header";
        case RegionKind::kIfd: return ifd;
        case RegionKind::kValue:
            return fmt::format("the values of {} in {}", tagName(region.tag, tiff::tagSpaceOfPath(ifd)), ifd);
        default:
            return fmt::format("{} {} of {}", region.tag == tiff::kTileOffsets ? "tile" : "strip",
                               grouped(region.element), ifd);
    }
}

CheckCode codeFor(const Region& later, const Region& earlier) {
    if (later.kind == RegionKind::kValue || earlier.kind == RegionKind::kValue) return CheckCode::kValueOverlap;
    if (later.kind == RegionKind::kImageData || earlier.kind == RegionKind::kImageData) return CheckCode::kDataOverlap;
    return CheckCode::kIfdOverlap;
}

// The region a finding is placed at: the value or image data when one of
// the two is, else the later one.
const Region& subject(const Region& later, const Region& earlier) {
    if (earlier.kind == RegionKind::kValue || earlier.kind == RegionKind::kImageData) {
        if (later.kind != RegionKind::kValue && later.kind != RegionKind::kImageData) return earlier;
    }
    return later;
}

}  // namespace

void checkOverlaps(CheckContext& context) {
    CheckReport& report = context.report();
    std::vector<std::uint32_t> order(report.regions.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Region& x = report.regions[a];
        const Region& y = report.regions[b];
        return x.offset != y.offset ? x.offset < y.offset : x.length > y.length;
    });

    const Region* reach = nullptr;  // the region that ends furthest so far
    for (std::uint32_t i : order) {
        const Region& region = report.regions[i];
        if (region.length == 0) continue;
        if (reach != nullptr && region.offset < reach->offset + reach->length) {
            const bool same = region.offset == reach->offset && region.length == reach->length;
            const bool firstIfdInHeader = reach->kind == RegionKind::kHeader && region.kind == RegionKind::kIfd &&
                                          region.ifd == 0;  // reported as first-ifd-in-header
            if (same && region.kind == RegionKind::kValue && reach->kind == RegionKind::kValue) {
                // one value, shared
            } else if (same && region.kind == RegionKind::kImageData && reach->kind == RegionKind::kImageData) {
                context.add(CheckCode::kDataShared, [&] {
                    return Described{
                        {report.ifds[region.ifd].name, region.tag, region.offset, region.length},
                        fmt::format("{} is the same {} bytes at offset {} as {}", describe(report, region),
                                    grouped(region.length), grouped(region.offset), describe(report, *reach))};
                });
            } else if (!firstIfdInHeader) {
                const Region& at = subject(region, *reach);
                const Region& other = &at == &region ? *reach : region;
                std::uint64_t end = std::min(region.offset + region.length, reach->offset + reach->length);
                Where where{at.kind == RegionKind::kHeader ? "" : report.ifds[at.ifd].name, {}, at.offset, at.length};
                if (at.kind == RegionKind::kValue || at.kind == RegionKind::kImageData) where.tag = at.tag;
                context.add(codeFor(region, *reach), [&] {
                    return Described{
                        where, fmt::format("{} (offset {}, {} bytes) {} {} (offset {}, {} bytes) in {} bytes",
                                           describe(report, at), grouped(at.offset), grouped(at.length),
                                           at.kind == RegionKind::kValue ? "overlap" : "overlaps",  // "the values of"
                                           describe(report, other), grouped(other.offset), grouped(other.length),
                                           grouped(end - region.offset))};
                });
            }
        }
        if (reach == nullptr || region.offset + region.length > reach->offset + reach->length) reach = &region;
    }
}

}  // namespace tool
