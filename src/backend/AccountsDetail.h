#pragma once
// Pieces shared by the files of Accounts: refusals, request-body fields and the request context.
#include "backend/Accounts.h"
#include "backend/Store.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace backend {

/// Thrown by a route to refuse; the open transaction rolls back.
struct Refusal {
    int status;
    std::string reason;
};

[[noreturn]] inline void Refuse(int status, std::string reason) { throw Refusal{status, std::move(reason)}; }

/// Size caps of what a request may carry.
inline constexpr size_t kMaxText = 64;
inline constexpr size_t kMaxMessage = 2000;
inline constexpr size_t kMaxDeckEntries = 16;

/// A POST body: member names match without regard to case, as the clients read them.
class Body {
public:
    explicit Body(const std::string& text);
    const nlohmann::ordered_json* Find(std::string_view name) const;
    std::uint64_t Unsigned(std::string_view name, std::uint64_t max = UINT32_MAX) const;
    std::int64_t Signed(std::string_view name) const;
    std::string Text(std::string_view name, size_t maxBytes = kMaxText, bool allowEmpty = false) const;
    const nlohmann::ordered_json& Root() const { return root; }

    static std::uint64_t Unsigned(const nlohmann::ordered_json& object, std::string_view name, std::uint64_t max);
    static std::string Text(const nlohmann::ordered_json& object, std::string_view name, size_t maxBytes);

private:
    nlohmann::ordered_json root;
};

struct Accounts::Context {
    std::uint32_t account = 0; // 0 until the token is checked
    const Body* body = nullptr;
    double now = 0;
};

std::string RandomHex(size_t bytes);
std::string RandomUuid();
nlohmann::ordered_json RewardJson(std::uint32_t type, std::uint32_t source, std::uint32_t amount, bool chestContent,
                                  std::string uuid = "", std::uint32_t bundle = 0);
/// Whether a user name follows the sign-up rule: a Latin or Arabic-block letter, then 2 to 16 letters,
/// digits, ".", "_" or "-".
bool ValidName(std::string_view name);

} // namespace backend
