// Sealed secrets: they come back after a restart, a key out of reach never reads as "nothing stored", and a
// file that doesn't open with the key at hand is never written over.
#include "engine/device/SecureStore.h"

#include "engine/assets/AssetFolder.h"
#include "engine/device/DataDirectory.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace engine::device;

namespace {
/// A vault whose answers a test sets, shared so the test can look inside after the store took it.
struct VaultState {
    // Starts as a vault that answers but holds no key, as on a first run.
    KeyVault::Answer answer = KeyVault::Answer::Missing;
    std::string key{};
    bool acceptsStore = true;
    // Counts attempts, refused ones included, so zero means that no key was even offered.
    int stores = 0;
};

class FakeVault final : public KeyVault {
public:
    // Only a reference is kept, so the key outlives this object and the next vault built on the
    // same state can find it.
    explicit FakeVault(VaultState& state) : state(state) {}
    Answer Lookup(std::string& key) override {
        // The caller's string is left untouched unless a key is found.
        if (state.answer == Answer::Found) key = state.key;
        return state.answer;
    }
    bool Store(std::string_view key) override {
        ++state.stores;
        if (!state.acceptsStore) return false;
        state.key = key;
        // An accepted key turns later lookups into Found, so a test needn't switch the answer
        // itself.
        state.answer = Answer::Found;
        return true;
    }

private:
    VaultState& state;
};

struct SecureStoreTest : ::testing::Test {
    // Members are initialised in declaration order and both paths below are built from dir, so it
    // must stay first.
    std::filesystem::path dir = testing_assets::ScratchDir("secrets");
    std::filesystem::path sealed = dir / "secrets.sealed";
    std::filesystem::path keyFile = dir / "secrets.key";
    VaultState vault;
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Each call builds a new store and a new vault over the same files and VaultState, which is
    // how these tests stand in for a restart.
    SecureStore Store(bool withVault = true) {
        return SecureStore(sealed, keyFile, withVault ? std::make_unique<FakeVault>(vault) : nullptr);
    }
};

mode_t Mode(const std::filesystem::path& p) {
    struct stat st{};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}
} // namespace

TEST_F(SecureStoreTest, ASecretSurvivesARestartSealedWithTheVaultsKey) {
    {
        auto store = Store();
        EXPECT_EQ(store.Read("credential").state, SecretState::Absent); // a fresh install
        ASSERT_TRUE(store.Write("credential", R"({"Username":"device","Password":"سلام"})"));
        ASSERT_TRUE(store.Write("other", "x"));
    }
    // Two secrets were written but one key was stored, so the second write reused the first one's
    // key.
    EXPECT_EQ(vault.stores, 1);
    EXPECT_EQ(vault.key.size(), 32u);
    EXPECT_FALSE(std::filesystem::exists(keyFile));
    EXPECT_EQ(Mode(sealed), 0600u);
    const auto bytes = ReadFile(sealed).value_or("");
    // A missing file would read as empty text and pass this search, but the mode check above would
    // already have failed.
    EXPECT_EQ(bytes.find("device"), std::string::npos); // sealed, not written in the clear

    auto again = Store();
    const auto read = again.Read("credential");
    EXPECT_EQ(read.state, SecretState::Found);
    EXPECT_EQ(read.value, R"({"Username":"device","Password":"سلام"})");
    EXPECT_EQ(again.Read("missing").state, SecretState::Absent);
    EXPECT_TRUE(again.Erase("other"));
    // A fresh store shows that the erase reached the file, and the next line that it took only the
    // named secret.
    EXPECT_EQ(Store().Read("other").state, SecretState::Absent);
    EXPECT_EQ(Store().Read("credential").state, SecretState::Found);
}

TEST_F(SecureStoreTest, WithoutAVaultTheKeyGoesToAFileOnlyTheUserCanRead) {
    for (auto answer : {KeyVault::Answer::Unreachable, KeyVault::Answer::Missing}) {
        // The first round leaves a key file behind, which the second would pick up instead of
        // making its own.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Refusing the key matters for Missing, where the vault does answer and could otherwise
        // take it.
        vault = {.answer = answer, .acceptsStore = false};
        ASSERT_TRUE(Store().Write("credential", "secret"));
        EXPECT_EQ(Mode(keyFile), 0600u);
        EXPECT_EQ(std::filesystem::file_size(keyFile), 32u);
        // Later runs take the file first, whatever the vault says now.
        vault.answer = KeyVault::Answer::Found;
        // This key has the right length but isn't the one that sealed the file, so reading the
        // secret proves that the key file won.
        vault.key = std::string(32, 'k');
        EXPECT_EQ(Store().Read("credential").value, "secret");
        EXPECT_EQ(Store(false).Read("credential").value, "secret");
    }
}

TEST_F(SecureStoreTest, AKeyOutOfReachOrWrongNeverLetsTheSecretBeReplaced) {
    ASSERT_TRUE(Store().Write("credential", "the real one"));
    const auto before = ReadFile(sealed);

    struct Case {
        const char* what;
        KeyVault::Answer answer;
        std::string key;
    };
    const Case cases[] = {
        {"the vault doesn't answer this time", KeyVault::Answer::Unreachable, ""},
        {"the vault has lost the key", KeyVault::Answer::Missing, ""},
        {"the vault holds another key", KeyVault::Answer::Found, std::string(32, 'w')},
        {"the vault's key is damaged", KeyVault::Answer::Found, "short"},
    };
    // Keeps the state with the real key, which the loop overwrites.
    const VaultState good = vault;
    for (const auto& c : cases) {
        // Assigning a whole new state also puts stores back to 0, so the count checked below
        // belongs to this case alone.
        vault = {.answer = c.answer, .key = c.key};
        auto store = Store();
        // A vault that lost its key answers just as on a fresh install. Only the sealed file on
        // disk tells the two apart, and it makes the result Unavailable, not Absent.
        EXPECT_EQ(store.Read("credential").state, SecretState::Unavailable) << c.what;
        // A name that was never written gives the same state, since the names can't be known until
        // the file opens.
        EXPECT_EQ(store.Read("anything").state, SecretState::Unavailable) << c.what;
        EXPECT_FALSE(store.Write("credential", "a new one")) << c.what;
        EXPECT_FALSE(store.Erase("credential")) << c.what;
        EXPECT_EQ(ReadFile(sealed), before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(keyFile)) << c.what;
        EXPECT_EQ(vault.stores, 0) << c.what;
    }

    // An altered file opens for nobody, not even with the right key.
    auto altered = *before;
    // Flipping one bit changes the byte whatever its value was, and the length stays the same.
    altered[altered.size() - 1] ^= 1;
    testing_assets::Write(sealed, altered);
    // With the right key back, the failure below can come only from the altered byte.
    vault = good;
    EXPECT_EQ(Store().Read("credential").state, SecretState::Unavailable);
    testing_assets::Write(sealed, *before);
    EXPECT_EQ(Store().Read("credential").value, "the real one");
}

TEST_F(SecureStoreTest, TheSecretServiceWithoutASessionBusAnswersAtOnce) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    // Nothing exists at this path, so connecting to the bus has to fail.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    auto service = SecretServiceVault(5);
    std::string key;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service->Lookup(key), KeyVault::Answer::Unreachable);
    EXPECT_FALSE(service->Store(std::string(32, 'k')));
    // The limit covers the lookup and the store together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A null pointer means the variable was not set, which differs from set but empty, so each
    // case is restored in its own way.
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
