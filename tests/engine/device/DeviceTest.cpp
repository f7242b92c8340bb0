// Device services: the data directory, preferences that survive a restart and a torn write, the URL
// opener's refusals, and a second copy of the program handing its link to the first.
#include "engine/assets/AssetFolder.h"
#include "engine/device/DataDirectory.h"
#include "engine/device/DeepLinks.h"
#include "engine/device/KeyValues.h"
#include "engine/device/Url.h"
#include "engine/scene/Runtime.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace engine;
using namespace engine::device;
using testing_assets::ScratchDir;
using testing_assets::Write;

namespace {
// Exercises the data directory, preferences, URL opener and link socket against files and sockets
// in a scratch directory. Preferences are checked by opening another KeyValues on the same file,
// so what it reads must have reached the disk. A link travels from HandOver through the socket to
// the listening DeepLinks, and its subscribers hear of it during a Runtime frame. The data
// directory and Runtime are shared by the whole process, so TearDown resets both before the
// scratch directory is removed.
struct DeviceTest : ::testing::Test {
    std::filesystem::path dir = ScratchDir("device");
    void SetUp() override { Runtime::Main().Reset(); }
    void TearDown() override {
        SetDataDirectory({});
        Runtime::Main().Reset();
        std::filesystem::remove_all(dir);
    }
};

// Keeps the permission bits and masks off the file type. If stat fails, the zeroed struct gives
// mode 0, which matches none of the modes expected here.
mode_t Mode(const std::filesystem::path& p) {
    struct stat st{};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}
} // namespace

TEST_F(DeviceTest, DataDirectoryIsChosenAndCreatedPrivate) {
    SetDataDirectory(dir / "given");
    EXPECT_EQ(DataDirectory(), dir / "given");
    EXPECT_EQ(Mode(dir / "given"), 0700u);

    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // An empty path drops the explicit choice made above. The variable is already set by now, so
    // it is in place whichever of the two calls reads it.
    SetDataDirectory({});
    EXPECT_EQ(DataDirectory(), dir / "xdg" / "zelkora");
    EXPECT_EQ(Mode(dir / "xdg" / "zelkora"), 0700u);
    unsetenv("XDG_DATA_HOME");
}

TEST_F(DeviceTest, PreferencesSurviveARestartAndKeepTheirTypes) {
    const auto file = dir / "preferences.json";
    {
        // The scope destroys this store before the next one opens the file, as a restart would.
        KeyValues prefs(file);
        EXPECT_TRUE(prefs.SetInt("stars", 120));
        EXPECT_TRUE(prefs.SetFloat("volume", 0.5f));
        EXPECT_TRUE(prefs.SetString("name", "زلکورا"));
        // A float without a fraction could come back from JSON as an integer, so it gets its own
        // key.
        EXPECT_TRUE(prefs.SetFloat("whole", 2.0f));
    }
    KeyValues again(file);
    EXPECT_EQ(again.GetInt("stars"), 120);
    EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.5f);
    EXPECT_EQ(again.GetString("name"), "زلکورا");
    EXPECT_FLOAT_EQ(again.GetFloat("whole"), 2.0f);
    EXPECT_EQ(again.GetInt("volume", -1), -1); // stored as a number, not a whole number
    // A value of another type gives the caller's default and is not converted: stars holds 120,
    // yet reads as "none" here.
    EXPECT_EQ(again.GetString("stars", "none"), "none");
    EXPECT_TRUE(again.DeleteKey("stars"));
    // A new store reads the disk while again is still alive, so the deletion can't be waiting for
    // a destructor.
    EXPECT_FALSE(KeyValues(file).HasKey("stars"));
}

TEST_F(DeviceTest, ATornOrFailedWriteLeavesTheOldFileWhole) {
    const auto file = dir / "preferences.json";
    KeyValues(file).SetInt("gems", 7);
    const auto before = ReadFile(file);

    // A write that died before its rename leaves only a partial temporary file beside the real one.
    Write(dir / "preferences.json.tmp", "{\"gems\": 99");
    EXPECT_EQ(KeyValues(file).GetInt("gems"), 7);

    // A write that can't complete reports it and leaves the file as it was.
    std::filesystem::remove(dir / "preferences.json.tmp");
    // A directory with something in it can be neither opened for writing nor replaced by a file,
    // so the save fails whatever rights the test runs with.
    std::filesystem::create_directories(dir / "preferences.json.tmp" / "in-the-way");
    KeyValues prefs(file);
    EXPECT_FALSE(prefs.SetInt("gems", 8));
    EXPECT_EQ(prefs.GetInt("gems"), 8); // still held in memory
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(DeviceTest, AnUnreadablePreferencesFileIsKeptAsideAndStartsEmpty) {
    const auto file = dir / "preferences.json";
    Write(file, "{ not json");
    KeyValues prefs(file);
    EXPECT_FALSE(prefs.HasKey("gems"));
    // The unreadable text moves to its own name, so the save below can't destroy it.
    EXPECT_EQ(ReadFile(dir / "preferences.json.broken"), "{ not json");
    EXPECT_TRUE(prefs.SetInt("gems", 1));
    EXPECT_EQ(KeyValues(file).GetInt("gems"), 1);
}

TEST(Urls, OnlyWebMailStoreAndOwnLinksAreOpened) {
    const struct {
        const char* url;
        const char* expected; // null: refused
    } cases[] = {
        {"https://example.com/a?b=c&d=e#top", "https://example.com/a?b=c&d=e#top"},
        {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"},
        {"mailto:team@example.com", "mailto:team@example.com"},
        {"market://details?id=com.example.game", "market://details?id=com.example.game"},
        {"zelkora://auth?secret&x", "zelkora://auth?secret&x"},
        {R"(https://auth.example.com/auth/google/{"deviceID":"d1","version":12})",
         "https://auth.example.com/auth/google/%7B%22deviceID%22:%22d1%22,%22version%22:12%7D"},
        {"https://example.com/سلام", "https://example.com/%D8%B3%D9%84%D8%A7%D9%85"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/x", nullptr},
        {"https://example.com/`id`", nullptr},
        {"https://example.com/$(rm -rf ~)", nullptr},
        {"https://example.com/a b", nullptr},
        {"https://example.com/\nx", nullptr},
        {"--help https://example.com", nullptr},
        {"https:///no-host", nullptr},
        {"https:", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The result is the text to open, not just a yes or no. Braces, quotes and non-ASCII bytes
        // are escaped, so { becomes %7B and the two UTF-8 bytes of س become %D8%B3, while a space,
        // newline or backtick refuses the whole URL.
        auto safe = SafeUrl(c.url);
        if (c.expected)
            EXPECT_EQ(safe, c.expected);
        else
            EXPECT_FALSE(safe);
    }

    // The command true ignores its arguments and succeeds, so nothing opens on screen and the
    // refusal below can come only from the URL check.
    SetUrlOpener("true");
    EXPECT_TRUE(OpenUrl("https://example.com"));
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
    SetUrlOpener("no-such-opener-anywhere");
    EXPECT_FALSE(OpenUrl("https://example.com"));
    // The opener stays set for the process, so leaving the missing command here would make later
    // OpenUrl calls fail.
    SetUrlOpener("xdg-open");
}

TEST_F(DeviceTest, ASecondCopyHandsItsLinkToTheRunningOne) {
    const auto socket = dir / "link.sock";
    std::vector<std::string> received;
    DeepLinks running(socket);
    // The handler holds a reference to received, which is declared before running and so outlives
    // it.
    running.Received.Subscribe([&](const std::string& link) { received.push_back(link); });
    ASSERT_TRUE(running.Listen());
    EXPECT_EQ(Mode(socket), 0600u);
    // This temporary is destroyed at once, and the handover below shows that it left the first
    // copy's socket in place.
    EXPECT_FALSE(DeepLinks(socket).Listen()); // taken already

    EXPECT_TRUE(DeepLinks::HandOver(socket, "zelkora://auth?pass&x=1"));
    EXPECT_FALSE(DeepLinks::HandOver(socket, "https://elsewhere.example.com"));
    EXPECT_TRUE(received.empty()); // only on the main thread's next frame
    Runtime::Main().Frame(1.0f / 60);
    // Exactly one entry also shows that the refused https link never reached the subscriber.
    EXPECT_EQ(received, std::vector<std::string>{"zelkora://auth?pass&x=1"});

    EXPECT_FALSE(DeepLinks::HandOver(dir / "nobody.sock", "zelkora://x"));
}

TEST_F(DeviceTest, ASocketLeftByACrashedCopyIsTakenOver) {
    const auto path = dir / "link.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The strict comparison leaves room for the terminating null, which the copy below includes.
    ASSERT_LT(path.native().size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    // Binding creates the socket file, and closing the descriptor doesn't remove it. A later bind
    // to this path then fails as already in use, though a connection to it is refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    close(fd); // the file stays, nobody listens

    DeepLinks links(path);
    EXPECT_TRUE(links.Listen());
    EXPECT_TRUE(DeepLinks::HandOver(path, "zelkora://ok"));
}
