#pragma once
// Opening a URL in the system's handler (the browser, the mail program, the store).
//
// Only http, https and mailto links, store links ("market:") and the program's own scheme are opened. The
// URL goes to the opener as one argument, never through a shell; characters that a URL may not hold
// unescaped are percent-encoded (JSON in a path, Persian text), and a URL with control characters, spaces
// or shell syntax in it is refused.
#include <optional>
#include <string>
#include <string_view>

namespace engine::device {

/// The URL as it would be handed to the opener, or nullopt when it is refused.
std::optional<std::string> SafeUrl(std::string_view url);

/// Hands the URL to the opener and returns at once. False (and logged) when the URL is refused or no
/// opener could be started; an opener that finds nothing to handle it is logged when it exits.
bool OpenUrl(std::string_view url);

/// The program that opens URLs; "xdg-open" unless changed (tests).
void SetUrlOpener(std::string program);

} // namespace engine::device
