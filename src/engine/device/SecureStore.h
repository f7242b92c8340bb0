#pragma once
// Small secrets (a device credential) kept sealed on disk.
//
// Every secret of a store lives in one file, sealed whole with libsodium's secretbox (XSalsa20-Poly1305,
// a fresh random nonce on every write), so a copied or altered file opens for nobody. The 32-byte key is
// looked for in this order, once it is first needed:
//   1. the key file beside the data (mode 0600), if an earlier run made one;
//   2. the vault (the Secret Service), which is asked with a short time-out;
//   3. when nothing has been sealed yet, a new key, kept in the vault if it answers, else in the key file.
// When something is sealed but its key is out of reach (the vault doesn't answer this time, or the key at
// hand doesn't open the file), a read answers Unavailable and a write refuses: the caller must then keep
// whatever it has, and never take it as "nothing stored" and replace the secret.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::device {

/// Somewhere outside the data directory that holds the key.
class KeyVault {
public:
    enum class Answer { Found, Missing, Unreachable };
    virtual ~KeyVault() = default;
    virtual Answer Lookup(std::string& key) = 0;
    virtual bool Store(std::string_view key) = 0;
};

/// The desktop's Secret Service, through libsecret. Without a session bus it answers Unreachable at once.
std::unique_ptr<KeyVault> SecretServiceVault(double timeoutSeconds = 2);

enum class SecretState {
    Found,       // here is the value
    Absent,      // nothing is stored under that name
    Unavailable, // something may be stored, but can't be opened now: keep what you have
};

struct SecretRead {
    SecretState state = SecretState::Absent;
    std::string value{};
};

class SecureStore {
public:
    /// Secrets sealed in `sealedFile`; the key in `vault` (may be null) or `keyFile`.
    SecureStore(std::filesystem::path sealedFile, std::filesystem::path keyFile, std::unique_ptr<KeyVault> vault);
    ~SecureStore();
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    /// The program's store: "secrets.sealed" and "secrets.key" in the data directory, and the Secret Service.
    static SecureStore& Main();

    SecretRead Read(std::string_view name);
    /// False (and logged) when the key is out of reach, the sealed file doesn't open, or the write failed;
    /// the sealed file is then as it was.
    bool Write(std::string_view name, std::string_view value);
    /// Removes one secret; true when it is gone (or was never there).
    bool Erase(std::string_view name);

private:
    struct Contents;
    bool HaveKey();
    std::optional<Contents> Open();
    bool Seal(const Contents& contents);

    std::filesystem::path sealedFile;
    std::filesystem::path keyFile;
    std::unique_ptr<KeyVault> vault;
    std::string key; // empty until found
};

} // namespace engine::device
