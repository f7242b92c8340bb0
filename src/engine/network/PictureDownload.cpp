/*
 * Fetches a picture through HttpClient and decodes it only after its header shows an acceptable
 * size. DownloadPicture sends the request and, in the reply's callback, has PeekPictureSize read
 * the width and height from the raw bytes. PNG keeps them at a fixed place, while JpegSize has to
 * walk the segments to find them. Each failure is logged and handed on as a null texture.
 */
#include "engine/network/PictureDownload.h"

#include "engine/core/Log.h"

namespace engine::network {

namespace {
// The caller must make sure that at + 1 is inside `b`. The casts keep bytes from 0x80 up from
// turning negative: 0x02 0x80 gives 640.
unsigned Be16(std::string_view b, std::size_t at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t Be32(std::string_view b, std::size_t at) { return (std::uint32_t{Be16(b, at)} << 16) | Be16(b, at + 2); }

std::optional<PictureSize> JpegSize(std::string_view b) {
    // Markers follow the start of image; a start-of-frame (C0..CF, less C4, C8 and CC) holds the size.
    std::size_t at = 2;
    // Four bytes cover a marker and its length field. Each branch that stays in the loop moves
    // `at` forward, so the walk ends.
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        const unsigned length = Be16(b, at + 2);
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The frame holds length at +2, precision at +4, height at +5 and width at +7, so the
            // last byte read is at +8.
            if (at + 9 > b.size()) return std::nullopt;
            return PictureSize{static_cast<int>(Be16(b, at + 7)), static_cast<int>(Be16(b, at + 5))};
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20.
        at += 2 + length;
    }
    return std::nullopt;
}
} // namespace

std::optional<PictureSize> PeekPictureSize(std::string_view b) {
    static constexpr std::string_view png("\x89PNG\r\n\x1a\n", 8);
    if (b.starts_with(png)) {
        // 24 bytes are the signature (8), the chunk's length (4) and name (4), then width and
        // height (4 each).
        if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
        const auto w = Be32(b, 16), h = Be32(b, 20);
        if (w > INT32_MAX || h > INT32_MAX) return std::nullopt;
        return PictureSize{static_cast<int>(w), static_cast<int>(h)};
    }
    if (b.size() >= 3 && b.starts_with("\xFF\xD8\xFF")) return JpegSize(b);
    return std::nullopt;
}

RequestId DownloadPicture(const std::string& url, PictureCallback done, const LifeToken& owner, PictureLimits limits) {
    HttpRequest request{.url = url, .timeoutSeconds = limits.timeoutSeconds, .maxReplyBytes = limits.maxBytes};
    return HttpClient::Main().Send(
        std::move(request),
        [url, done = std::move(done), maxSide = limits.maxSide](HttpResponse reply) {
            if (!reply.Ok()) {
                log::Warn("picture {}: {} {}", url, reply.status,
                          reply.error == HttpError::None ? "" : ToString(reply.error));
                return done(nullptr);
            }
            const auto size = PeekPictureSize(reply.body);
            // The limit holds for each side: with 4096, a picture of 4096 by 4096 passes and one
            // of 4097 by 1 doesn't. A header may declare 0, so that is refused here too.
            if (!size || size->width <= 0 || size->height <= 0 || size->width > maxSide || size->height > maxSide) {
                log::Warn("picture {}: not a PNG or JPEG of at most {} pixels a side", url, maxSide);
                return done(nullptr);
            }
            done(Texture::Decode(reply.body.data(), reply.body.size(), url));
        },
        owner);
}

} // namespace engine::network
