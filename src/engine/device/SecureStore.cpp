/*
 * Keeps a map of named secrets in one encrypted file and finds or makes the key for it. Read,
 * Write and Erase all take the same path: HaveKey fills the cached key, Open decrypts the whole
 * file into a Contents, and a change is sealed back as a whole new file. Open and Seal use the key
 * without checking it, so HaveKey must have returned true first. The decrypted map lives only for
 * one operation, while the key stays in memory until the store is destroyed. Changes read, modify
 * and rewrite the file without a lock, so operations on a store must not overlap.
 */
#include "engine/device/SecureStore.h"

#include "engine/core/Log.h"
#include "engine/device/DataDirectory.h"

#include <map>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace engine::device {

namespace {
// File layout: magic, nonce, then the secretbox of the JSON object of every secret.
constexpr std::string_view kMagic = "ZKS1";
constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32);

// clear() alone would leave the bytes in the buffer, and a plain memset may be optimised away;
// sodium_memzero is not. The string ends up empty, which for the key means "not found yet".
void Wipe(std::string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size());
    s.clear();
}

// sodium_init returns 1 when the library was already initialised, so only a negative result is a
// failure. The static keeps the first outcome, a failure included.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

// The transparent comparator lets find() take a string_view without building a string. Because the
// destructor is declared, there is no implicit move: returning a Contents from Open copies the
// map, and each copy wipes its own values.
struct SecureStore::Contents {
    std::map<std::string, std::string, std::less<>> secrets;
    ~Contents() {
        for (auto& [name, value] : secrets)
            Wipe(value);
    }
};

SecureStore::SecureStore(std::filesystem::path sealedFile, std::filesystem::path keyFile,
                         std::unique_ptr<KeyVault> vault)
    : sealedFile(std::move(sealedFile)), keyFile(std::move(keyFile)), vault(std::move(vault)) {}

SecureStore::~SecureStore() { Wipe(key); }

SecureStore& SecureStore::Main() {
    static SecureStore store(DataDirectory() / "secrets.sealed", DataDirectory() / "secrets.key", SecretServiceVault());
    return store;
}

// On every false return the key stays empty, so the next call searches again and may wait for the
// vault's time-out again.
bool SecureStore::HaveKey() {
    if (!key.empty()) return true;
    if (!SodiumReady()) {
        log::Error("secure store: libsodium can't start");
        return false;
    }
    std::error_code ec;
    // A key file that exists settles the search: if its size is wrong, the vault isn't asked and
    // no new key is made.
    if (std::filesystem::exists(keyFile, ec)) {
        auto bytes = ReadFile(keyFile);
        if (!bytes || bytes->size() != kKeySize) {
            log::Error("secure store: the key file {} can't be read or is damaged", keyFile.string());
            if (bytes) Wipe(*bytes);
            return false;
        }
        key = std::move(*bytes);
        return true;
    }

    // Unreachable also stands for a null vault, so the Missing test further down guards the call
    // to vault->Store.
    auto answer = KeyVault::Answer::Unreachable;
    if (vault) {
        std::string found;
        answer = vault->Lookup(found);
        if (answer == KeyVault::Answer::Found && found.size() == kKeySize) {
            key = std::move(found);
            return true;
        }
        if (answer == KeyVault::Answer::Found) {
            log::Error("secure store: the key held by the vault is damaged");
            // Treated as unreachable so that a new key goes to the key file and the damaged entry
            // in the vault isn't overwritten.
            answer = KeyVault::Answer::Unreachable;
        }
        Wipe(found);
    }
    if (std::filesystem::exists(sealedFile, ec)) {
        // Sealed with a key we can't reach now: making a new one would lose what was sealed.
        log::Warn("secure store: the key of {} is out of reach", sealedFile.string());
        return false;
    }

    std::string fresh(kKeySize, '\0');
    randombytes_buf(fresh.data(), fresh.size());
    if (answer == KeyVault::Answer::Missing && vault->Store(fresh)) {
        key = std::move(fresh);
        return true;
    }
    // The new key is adopted only once the vault or the file has kept it; otherwise the next run
    // couldn't open what this one seals.
    if (!WriteFileAtomic(keyFile, fresh)) {
        Wipe(fresh);
        return false;
    }
    key = std::move(fresh);
    return true;
}

std::optional<SecureStore::Contents> SecureStore::Open() {
    Contents contents;
    auto sealed = ReadFile(sealedFile);
    if (!sealed) return contents;
    const std::size_t head = kMagic.size() + crypto_secretbox_NONCEBYTES;
    // The shortest possible file is 4 + 24 + 16 = 44 bytes (magic, nonce, authentication tag).
    // Checking this first keeps the unsigned subtraction below from wrapping; a 46-byte file gives
    // 2 bytes of plain text, the "{}" of an empty store.
    if (sealed->size() < head + crypto_secretbox_MACBYTES || !sealed->starts_with(kMagic)) {
        log::Error("secure store: {} is damaged", sealedFile.string());
        return std::nullopt;
    }
    std::string plain(sealed->size() - head - crypto_secretbox_MACBYTES, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->data() + kMagic.size());
    const auto* box = reinterpret_cast<const unsigned char*>(sealed->data() + head);
    // The tag is checked before anything is decrypted, and a wrong key and an altered file fail in
    // the same way.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, sealed->size() - head, nonce,
                                   reinterpret_cast<const unsigned char*>(key.data())) != 0) {
        log::Error("secure store: {} doesn't open with the key at hand", sealedFile.string());
        return std::nullopt;
    }
    // With exceptions turned off, a parse error gives a discarded value, which is_object() rejects
    // along with other JSON types.
    auto json = nlohmann::json::parse(plain, nullptr, false);
    Wipe(plain);
    if (!json.is_object()) {
        log::Error("secure store: {} holds no secrets", sealedFile.string());
        return std::nullopt;
    }
    for (auto& [name, value] : json.items())
        if (value.is_string()) contents.secrets[name] = value.get<std::string>();
    return contents;
}

bool SecureStore::Seal(const Contents& contents) {
    nlohmann::json json = nlohmann::json::object();
    for (auto& [name, value] : contents.secrets)
        json[name] = value;
    std::string plain = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string sealed(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    std::copy(kMagic.begin(), kMagic.end(), sealed.begin());
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data() + kMagic.size());
    // secretbox loses its protection if a nonce is used twice with one key, so each sealing draws
    // a new one and stores it in the clear for Open.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, reinterpret_cast<const unsigned char*>(key.data()));
    Wipe(plain);
    json.clear();
    return WriteFileAtomic(sealedFile, sealed);
}

SecretRead SecureStore::Read(std::string_view name) {
    std::error_code ec;
    // Checked before HaveKey, so reading from a store that was never written neither asks the
    // vault nor creates a key.
    if (!std::filesystem::exists(sealedFile, ec)) return {.state = SecretState::Absent};
    if (!HaveKey()) return {.state = SecretState::Unavailable};
    auto contents = Open();
    if (!contents) return {.state = SecretState::Unavailable};
    auto it = contents->secrets.find(name);
    if (it == contents->secrets.end()) return {.state = SecretState::Absent};
    return {.state = SecretState::Found, .value = it->second};
}

bool SecureStore::Write(std::string_view name, std::string_view value) {
    if (!HaveKey()) {
        log::Error("secure store: can't write '{}' while the key is out of reach", name);
        return false;
    }
    auto contents = Open();
    if (!contents) return false;
    contents->secrets[std::string(name)] = std::string(value);
    return Seal(*contents);
}

bool SecureStore::Erase(std::string_view name) {
    std::error_code ec;
    if (!std::filesystem::exists(sealedFile, ec)) return true;
    if (!HaveKey()) return false;
    auto contents = Open();
    if (!contents) return false;
    auto it = contents->secrets.find(name);
    if (it == contents->secrets.end()) return true;
    // erase() frees the string without going through ~Contents, so the value is wiped here.
    Wipe(it->second);
    contents->secrets.erase(it);
    return Seal(*contents);
}

} // namespace engine::device
