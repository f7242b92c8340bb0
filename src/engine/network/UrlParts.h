#pragma once
// The parts of an absolute URL, as libcurl's own parser reads them (so what is checked is what is sent).
#include <optional>
#include <string>
#include <string_view>

namespace engine::network {

struct UrlParts {
    std::string scheme; // lower case
    std::string host;   // lower case; an IPv6 address keeps its brackets
    int port = 0;       // the scheme's default when the URL names none
    std::string path;   // at least "/"
    std::string query;  // without the "?"

    /// Scheme, host and port: what decides whether a header may travel on.
    std::string Origin() const { return scheme + "://" + host + ":" + std::to_string(port); }
    /// Path and query, as a request line names them.
    std::string Target() const { return query.empty() ? path : path + "?" + query; }
};

/// Nullopt for a relative or malformed URL.
std::optional<UrlParts> ParseUrl(std::string_view url);
/// The scheme a URL starts with, lower case, even when the rest doesn't parse ("file:", "javascript:").
std::optional<std::string> SchemeOf(std::string_view url);
inline bool IsWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }
/// A header that stays one header: a token for a name, and no line break or NUL in the value.
bool IsValidHeader(std::string_view name, std::string_view value);

} // namespace engine::network
