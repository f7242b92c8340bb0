// Pictures named by a server: decoded when they are what they claim and within the limits, null otherwise.
#include "engine/network/PictureDownload.h"

#include "engine/assets/AssetFolder.h"
#include "engine/network/NetworkFixture.h"

#include <SDL_image.h>

using namespace engine;
using namespace engine::network;
using testing_network::FramesUntil;
using testing_network::NodePeer;

namespace {
void SavePicture(const std::filesystem::path& file, int w, int h, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff3366cc);
    if (jpeg)
        IMG_SaveJPG(s, file.c_str(), 90);
    else
        IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}
} // namespace

TEST(PictureDownloadTest, OnlyAPictureWithinTheLimitsBecomesATexture) {
    Runtime::Main().Reset();
    const auto dir = testing_assets::ScratchDir("pictures");
    SavePicture(dir / "small.png", 3, 2, false);
    SavePicture(dir / "photo.jpg", 5, 4, true);
    // A header that declares a picture of ten billion pixels, and nothing after it.
    testing_assets::Write(dir / "bomb.png",
                          std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0", 24));
    testing_assets::Write(dir / "page.png", "<html>not a picture</html>");
    NodePeer peer;
    ASSERT_TRUE(peer.Start("http-peer.js", {"--files", dir.string()}));

    struct Case {
        std::string url;
        PictureLimits limits;
        int width, height; // 0: no texture
    };
    const Case cases[] = {
        {peer.Url("/files/small.png"), {}, 3, 2},
        {peer.Url("/files/photo.jpg"), {}, 5, 4},
        {peer.Url("/files/bomb.png"), {}, 0, 0},
        {peer.Url("/files/page.png"), {}, 0, 0},
        {peer.Url("/files/missing.png"), {}, 0, 0},
        {peer.Url("/files/small.png"), {.maxBytes = 10}, 0, 0},
        {peer.Url("/files/small.png"), {.maxSide = 2}, 0, 0},
        {peer.Url("/slow"), {.timeoutSeconds = 0.2}, 0, 0},
        {"file://" + (dir / "small.png").string(), {}, 0, 0},
    };
    auto owner = MakeLifeToken();
    for (const auto& c : cases) {
        bool called = false;
        std::unique_ptr<Texture> texture;
        DownloadPicture(
            c.url,
            [&](std::unique_ptr<Texture> t) {
                called = true;
                texture = std::move(t);
            },
            owner, c.limits);
        ASSERT_TRUE(FramesUntil([&] { return called; })) << c.url;
        if (c.width == 0) {
            EXPECT_FALSE(texture) << c.url;
        } else {
            ASSERT_TRUE(texture) << c.url;
            EXPECT_EQ(texture->Width(), c.width);
            EXPECT_EQ(texture->Height(), c.height);
        }
    }

    bool late = false;
    DownloadPicture(peer.Url("/files/small.png"), [&](std::unique_ptr<Texture>) { late = true; }, owner);
    owner.reset();
    EXPECT_TRUE(FramesUntil([] { return HttpClient::Main().InFlight() == 0; }));
    EXPECT_FALSE(late);
    std::filesystem::remove_all(dir);
}
