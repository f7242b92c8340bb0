// The audio engine on the dummy device and with none: clips and music streams play, end on the engine's
// clock, and every call works the same when nothing can be heard.
#include "engine/assets/AssetFolder.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MusicStream.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <SDL_mixer.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace engine;
using namespace engine::audio;

namespace {

// A short tone made by sox into the scratch assets.
void Tone(const std::filesystem::path& file, const char* seconds) {
    std::filesystem::create_directories(file.parent_path());
    std::string out = file.string();
    std::vector<std::string> args = {"sox", "-n", "-r", "44100", "-c", "2", out, "synth", seconds, "sine", "440"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(status, 0) << "sox could not make " << out;
}

struct AudioTest : ::testing::Test {
    testing_assets::AssetFolder assets;
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1); // a device that plays into nothing, on every machine
        Runtime::Main().Reset();
        Time::Reset();
        // Long enough that the real-time device can't finish one while a step of the test runs.
        Tone(assets.dir / "sounds/blip.ogg", "1");
        Tone(assets.dir / "music/tune.ogg", "1.5");
    }
    void TearDown() override {
        Runtime::Main().Reset();
        Mixer::Main().Close();
    }
    static void Seconds(float s) {
        const int frames = static_cast<int>(std::ceil(s * 60));
        for (int i = 0; i < frames; ++i)
            Runtime::Main().Frame(1.0f / 60);
    }
};

} // namespace

TEST_F(AudioTest, ClipAndMusicPlayAndEndOnTheDummyDevice) {
    ASSERT_TRUE(Mixer::Main().Open(4));
    auto blip = AudioClip::Load("sounds/blip.ogg");
    ASSERT_TRUE(blip);
    EXPECT_FALSE(blip->Decoded()); // an effect takes memory only once it is played
    EXPECT_NEAR(blip->Length(), 1.0f, 0.01f);
    ASSERT_TRUE(blip->Chunk());
    EXPECT_EQ(AudioClip::Load("sounds/blip.ogg"), blip); // loaded once

    auto& source = Object::Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(blip);
    source.SetVolume(0.5f);
    source.Play();
    source.SetClip(blip); // putting a clip on a source stops what it plays, the same clip too
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    ASSERT_TRUE(source.IsPlaying());
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    EXPECT_TRUE(Mix_Playing(0));
    Seconds(0.9f);
    EXPECT_TRUE(source.IsPlaying());
    Seconds(0.15f);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(Mix_Playing(0)); // its channel is free again

    auto& music = Object::Create("Music").AddComponent<AudioSource>();
    music.SetClip(AudioClip::Load("music/tune.ogg", AudioClip::Kind::Stream));
    ASSERT_TRUE(music.Clip());
    EXPECT_EQ(music.Clip()->Chunk(), nullptr);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(Mixer::Main().StreamCount(), 1u);
    music.Pause();
    Seconds(1); // paused time does not count
    music.UnPause();
    EXPECT_TRUE(music.IsPlaying());
    Seconds(1.4f);
    EXPECT_TRUE(music.IsPlaying());
    Seconds(0.15f);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(Mixer::Main().StreamCount(), 0u);
}

TEST_F(AudioTest, OneShotsShareTheSourceVolumeAndStopWithIt) {
    ASSERT_TRUE(Mixer::Main().Open(4));
    auto blip = AudioClip::Load("sounds/blip.ogg");
    auto& source = Object::Create("Speaker").AddComponent<AudioSource>();
    source.SetVolume(0.5f);
    source.PlayOneShot(blip, 0.5f);
    source.PlayOneShot(blip, 1);
    EXPECT_FALSE(source.IsPlaying()); // one-shots are not the source's clip
    EXPECT_EQ(Mix_Volume(0, -1), 32);
    EXPECT_EQ(Mix_Volume(1, -1), 64);
    Mixer::Main().SetEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(1, -1), 32);
    source.SetMute(true);
    EXPECT_EQ(Mix_Volume(1, -1), 0);
    EXPECT_EQ(Mix_Playing(-1), 2);
    Object::DestroyImmediate(&source.GetObject());
    EXPECT_EQ(Mix_Playing(-1), 0);
    Mixer::Main().SetEffectsVolume(1);
}

TEST_F(AudioTest, WithoutADeviceEverythingWorksSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Mixer::Main().Open());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Mixer::Main().Silent());

    auto& source = Object::Create("Speaker").AddComponent<AudioSource>();
    auto tune = AudioClip::Load("music/tune.ogg", AudioClip::Kind::Stream);
    ASSERT_TRUE(tune);
    EXPECT_NEAR(tune->Length(), 1.5f, 0.01f);
    source.SetClip(tune);
    source.Play();
    source.PlayOneShot(AudioClip::Load("sounds/blip.ogg"));
    source.SetVolume(0.3f);
    Mixer::Main().SetMusicVolume(0.2f);
    EXPECT_TRUE(source.IsPlaying());
    Seconds(1.55f);
    EXPECT_FALSE(source.IsPlaying()); // it ends on time, heard or not
    EXPECT_EQ(AudioClip::Load("sounds/none.ogg"), nullptr);
    Mixer::Main().SetMusicVolume(1);
}

TEST(MusicStreams, DecodeAFileToItsEndAndLoop) {
    testing_assets::AssetFolder assets;
    Tone(assets.dir / "music/tune.ogg", "0.5");
    const std::string path = (assets.dir / "music/tune.ogg").string();
    // Device samples: 48 kHz stereo 16-bit, so the stream is also resampled.
    for (bool loop : {false, true}) {
        auto stream = MusicStream::Open(path, 48000, AUDIO_S16SYS, 2);
        ASSERT_TRUE(stream);
        stream->loop = loop;
        std::vector<Uint8> block(4096);
        long long loud = 0;
        int blocks = 0;
        for (; blocks < 100 && !stream->Ended(); ++blocks) {
            std::fill(block.begin(), block.end(), 0);
            stream->Mix(block.data(), static_cast<int>(block.size()), 1);
            for (std::size_t i = 0; i + 1 < block.size(); i += 2)
                loud += std::abs(*reinterpret_cast<const Sint16*>(&block[i]));
        }
        EXPECT_GT(loud, 0);
        if (loop) {
            EXPECT_FALSE(stream->Ended());
        } else {
            // 0.5 s at 48 kHz, 4 bytes a frame: 96000 bytes, 24 blocks of 4096.
            EXPECT_NEAR(blocks, 24, 1);
        }
    }
    EXPECT_EQ(MusicStream::Open((assets.dir / "missing.ogg").string(), 48000, AUDIO_S16SYS, 2), nullptr);
}
