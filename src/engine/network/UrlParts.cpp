/*
 * Splits URLs with libcurl's parser and checks header text before it goes into a request. ParseUrl
 * needs a complete URL and fills in what the text leaves out, such as the port and the path, while
 * SchemeOf scans the characters itself and so answers for text that ParseUrl refuses.
 */
#include "engine/network/UrlParts.h"

#include <curl/curl.h>
#include <memory>

namespace engine::network {

namespace {
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Copies the text because libcurl allocates it and it must go back through curl_free. A part the
// URL lacks is nullopt too.
std::optional<std::string> Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, flags) != CURLUE_OK) return std::nullopt;
    std::string value = text;
    curl_free(text);
    return value;
}

int DefaultPort(const std::string& scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return 0;
}
} // namespace

std::optional<UrlParts> ParseUrl(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u) return std::nullopt;
    const std::string text(url);
    // c_str() would end at the first NUL, so libcurl would check less than the caller passed.
    if (text.find('\0') != std::string::npos) return std::nullopt;
    // The flag admits schemes this libcurl wasn't built to transfer, which may include ws and wss.
    if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    UrlParts parts;
    auto scheme = Part(u.get(), CURLUPART_SCHEME);
    auto host = Part(u.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    parts.scheme = *scheme;
    parts.host = *host;
    for (std::string* s : {&parts.scheme, &parts.host})
        for (char& c : *s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (auto port = Part(u.get(), CURLUPART_PORT)) {
        try {
            parts.port = std::stoi(*port);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    } else {
        // Part asks without the default-port flag, so a missing port lands here; an unknown scheme
        // gets 0.
        parts.port = DefaultPort(parts.scheme);
    }
    parts.path = Part(u.get(), CURLUPART_PATH).value_or("/");
    if (parts.path.empty()) parts.path = "/";
    parts.query = Part(u.get(), CURLUPART_QUERY).value_or("");
    return parts;
}

bool IsValidHeader(std::string_view name, std::string_view value) {
    auto token = [](char c) {
        // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61).
        if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
        return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    };
    if (name.empty()) return false;
    for (char c : name)
        if (!token(c)) return false;
    // The explicit length 3 keeps the NUL in the set; a plain literal would stop before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<std::string> SchemeOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool letter = c >= 'a' && c <= 'z';
        // Digits and "+-." may follow the first letter but not replace it: "localhost:80" gives
        // "localhost", "1a:" gives nullopt.
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return std::nullopt;
        scheme += c;
    }
    return scheme;
}

} // namespace engine::network
