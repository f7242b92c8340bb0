/*
 * Answers the sign-in address with a full HTML page and a status code, built in memory from fixed
 * markup. The tail of the path is percent-decoded and parsed as JSON, the device ID found there
 * goes to the link callback, and the callback's answer becomes the query of a link back into the
 * game. Any step that yields nothing ends in the 403 page, while a server without sign-in stops
 * earlier with 404.
 */
#include "backend/Backend.h"

#include <nlohmann/json.hpp>

namespace backend {

namespace {

// Turns each %XX into one byte, so "%7B" becomes 7 * 16 + 11 = 123, which is "{". A percent sign
// without two hex digits after it is copied as it stands, and "+" is not turned into a space.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            auto hex = [](char c) {
                // Setting bit 0x20 folds upper case onto lower case, so "A" (65) becomes "a" (97)
                // and yields 10. Digits are tested on the unfolded character.
                int lower = c | 0x20;
                return c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
            };
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string Frame(std::string_view title, std::string_view body) {
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + std::string(title) +
           "</title><style>body{font-family:sans-serif;max-width:34em;margin:3em auto;line-height:1.5}"
           "a.button{display:inline-block;padding:.6em 1.2em;background:#2d6a4f;color:#fff;border-radius:.4em;"
           "text-decoration:none}</style></head><body>" +
           std::string(body) + "</body></html>";
}

} // namespace

Page SignInPage(std::string_view path, bool enabled,
                const std::function<std::optional<std::string>(const std::string&)>& link) {
    const std::string notice = "<p>This page is a local stand-in served by Zelkora on this computer. It is not "
                               "Google's sign-in, it stands for no other service, and it never asks for a "
                               "password.</p>";
    if (!enabled)
        return {404, Frame("Sign-in not set up", "<h1>Sign-in not set up</h1>" + notice +
                                                     "<p>This sign-in isn't set up on this server. Go back to the "
                                                     "game and choose a user name instead.</p>")};
    constexpr std::string_view prefix = "/auth/google/";
    // Taking the smaller of the two lengths keeps substr from throwing on a path shorter than the
    // prefix. With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below.
    auto model =
        nlohmann::ordered_json::parse(PercentDecode(path.substr(std::min(path.size(), prefix.size()))), nullptr, false);
    std::string device;
    if (model.is_object() && model.contains("deviceID") && model["deviceID"].is_string())
        device = model["deviceID"].get<std::string>();
    // An empty device ID skips the callback, so it shares the 403 answer with an ID that the
    // callback turns down.
    std::optional<std::string> password = device.empty() ? std::nullopt : link(device);
    if (!password)
        return {403,
                Frame("Sign-in", "<h1>Nothing to sign in</h1>" + notice +
                                     "<p>The game did not ask for this sign-in. Start it again from the game.</p>")};
    std::string target = "zelkora://auth?" + *password;
    return {200, Frame("Signed in", "<h1>Your progress is linked</h1>" + notice +
                                        "<p>This device now signs in to your account. Return to the game to go on.</p>"
                                        "<p><a class=\"button\" href=\"" +
                                        target +
                                        "\">Return to the game</a></p>"
                                        "<script>location.href=" +
                                        nlohmann::ordered_json(target).dump() + ";</script>")};
}

} // namespace backend
