#pragma once
// A picture fetched over http or https and made into a texture, for pictures that a server names.
//
// Only PNG and JPEG are decoded, and only within the limits: a reply larger than maxBytes, slower than
// timeoutSeconds, or a picture wider or taller than maxSide pixels (checked in its header, before any
// pixel is unpacked) gives null. The callback runs on the main thread, and not at all once the owner has gone.
#include "engine/network/HttpClient.h"
#include "engine/rendering/Texture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine::network {

struct PictureLimits {
    std::size_t maxBytes = 4u << 20;
    double timeoutSeconds = 15;
    int maxSide = 4096;
};

using PictureCallback = std::function<void(std::unique_ptr<Texture>)>;

RequestId DownloadPicture(const std::string& url, PictureCallback done, const LifeToken& owner,
                          PictureLimits limits = {});

struct PictureSize {
    int width = 0, height = 0;
};
/// The size a PNG or JPEG header declares; nullopt for anything else or a header cut short.
std::optional<PictureSize> PeekPictureSize(std::string_view bytes);

} // namespace engine::network
