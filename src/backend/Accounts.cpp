/*
 * Keeps player accounts in a SQL store and answers requests about them with JSON. Handle locks the
 * mutex, parses the body and passes the request to Route, which serves register and login straight
 * away and requires a known token for the other routes. Handlers read fields through Body, which
 * refuses bad input by throwing, and Handle turns whatever is thrown into a status. Device
 * passwords and tokens leave in plain form once, when made; the tables hold only their hashes.
 * Replies about a player are assembled by UserJson from smaller builders for armies, decks and
 * chests, which read the same tables.
 */
#include "backend/Accounts.h"

#include "backend/AccountsDetail.h"
#include "backend/Clock.h"

#include <algorithm>
#include <cctype>
#include <sodium.h>
#include <spdlog/spdlog.h>

namespace backend {

using json = nlohmann::ordered_json;

namespace {

// Run at every start, so each statement has IF NOT EXISTS; a table that is already there keeps its
// old shape, whatever is edited here. The CHECKs make a write fail if it would take star, medal or
// a card count below zero. token_hash may be NULL for many accounts at once, since SQLite does not
// count NULLs as duplicates. A deck's items column is JSON text whose uuids point into armies, a
// link the database does not enforce.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY, device_id TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, token_hash TEXT UNIQUE,
  username TEXT NOT NULL, country TEXT NOT NULL, market TEXT NOT NULL, version INTEGER NOT NULL,
  star INTEGER NOT NULL DEFAULT 0, medal INTEGER NOT NULL DEFAULT 0, xp INTEGER NOT NULL DEFAULT 0,
  flag INTEGER NOT NULL DEFAULT 0, hat INTEGER NOT NULL DEFAULT 0, wins INTEGER NOT NULL DEFAULT 0,
  losses INTEGER NOT NULL DEFAULT 0, draws INTEGER NOT NULL DEFAULT 0, changed_name INTEGER NOT NULL DEFAULT 0,
  next_free_chest REAL NOT NULL DEFAULT 0, tutorial_chest INTEGER NOT NULL DEFAULT 0, created REAL NOT NULL,
  signed_in REAL NOT NULL DEFAULT 0,
  CHECK(star >= 0 AND medal >= 0 AND xp >= 0 AND flag >= 0 AND hat >= 0));
CREATE TABLE IF NOT EXISTS armies(
  uuid TEXT PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(id), army INTEGER NOT NULL,
  level INTEGER NOT NULL, ultra_level INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS armies_account ON armies(account);
CREATE TABLE IF NOT EXISTS cards(
  account INTEGER NOT NULL REFERENCES accounts(id), army INTEGER NOT NULL, cards INTEGER NOT NULL DEFAULT 0,
  ultra INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(account, army), CHECK(cards >= 0 AND ultra >= 0));
CREATE TABLE IF NOT EXISTS decks(
  id INTEGER PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(id), ord INTEGER NOT NULL,
  active INTEGER NOT NULL, items TEXT NOT NULL, UNIQUE(account, ord));
CREATE TABLE IF NOT EXISTS chests(
  id INTEGER PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(id), chest INTEGER NOT NULL,
  state INTEGER NOT NULL, unlock_end REAL NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS chests_account ON chests(account);
CREATE TABLE IF NOT EXISTS tutorial(
  account INTEGER NOT NULL REFERENCES accounts(id), route TEXT NOT NULL, step INTEGER NOT NULL,
  PRIMARY KEY(account, route));
CREATE TABLE IF NOT EXISTS avatars(
  account INTEGER NOT NULL REFERENCES accounts(id), avatar INTEGER NOT NULL, selected INTEGER NOT NULL,
  PRIMARY KEY(account, avatar));
CREATE TABLE IF NOT EXISTS purchase_tokens(token TEXT PRIMARY KEY, account INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS timed_purchases(
  account INTEGER NOT NULL, offer INTEGER NOT NULL, period INTEGER NOT NULL, PRIMARY KEY(account, offer, period));
CREATE TABLE IF NOT EXISTS mail_claims(account INTEGER NOT NULL, mail INTEGER NOT NULL, PRIMARY KEY(account, mail));
CREATE TABLE IF NOT EXISTS ad_bonuses(
  account INTEGER NOT NULL, chest INTEGER NOT NULL, pending INTEGER NOT NULL, PRIMARY KEY(account, chest));
CREATE TABLE IF NOT EXISTS season_claims(
  account INTEGER NOT NULL, season INTEGER NOT NULL, ord INTEGER NOT NULL, PRIMARY KEY(account, season, ord));
CREATE TABLE IF NOT EXISTS feedback(id INTEGER PRIMARY KEY, account INTEGER NOT NULL, message TEXT NOT NULL, at REAL NOT NULL);
CREATE TABLE IF NOT EXISTS matches(uuid TEXT PRIMARY KEY, verdict TEXT NOT NULL, at REAL NOT NULL);
)sql";

// sodium_bin2hex also writes a closing NUL, so the buffer has one extra character, which is
// dropped before returning. 32 bytes give 64 characters.
std::string Hex(const unsigned char* data, size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

// Accepts bytes 0x21 to 0x7e, so a space, a control character or a non-ASCII byte fails. An empty
// text passes, which is why callers test for that themselves.
bool Printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

/// "Basic base64(id:password)" → id and password.
std::optional<std::pair<std::string, std::string>> ParseBasic(std::string_view header) {
    // The scheme word is compared without regard to case. The length test before the loop keeps
    // header[i] in range, and the upper bound of 512 limits what is decoded.
    constexpr std::string_view prefix = "Basic ";
    if (header.size() < prefix.size() || header.size() > 512) return std::nullopt;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return std::nullopt;
    std::string_view encoded = header.substr(prefix.size());
    // Base64 turns four characters into at most three bytes, so a buffer as long as the encoded
    // text is enough; it is cut to the real length after decoding.
    std::string decoded(encoded.size(), '\0');
    size_t length = 0;
    // With no end pointer given, libsodium fails on leftover characters instead of stopping at
    // them. This variant also expects the "=" padding.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), encoded.data(),
                          encoded.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    decoded.resize(length);
    // The first colon splits the pair, so a password may contain colons and an id may not:
    // "dev:a:b" gives the id "dev" and the password "a:b".
    auto colon = decoded.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::pair{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

} // namespace

// The argument counts random bytes, not characters: RandomHex(24) returns 48 characters. The bytes
// come from libsodium's generator and not from the seedable random member, so a fixed seed does
// not make them repeat.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string RandomUuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // The high half of byte 6 becomes 4, the UUID version for random ids: 0xab turns into 0x4b.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    // The top two bits of byte 8 become 10, the standard variant: 0xff turns into 0xbf.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    std::string h = Hex(b, sizeof b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

// json is the ordered kind here, so the keys are written out in the order listed.
json RewardJson(std::uint32_t type, std::uint32_t source, std::uint32_t amount, bool chestContent, std::string uuid,
                std::uint32_t bundle) {
    return json{{"isChestContent", chestContent},
                {"sourceID", source},
                {"uuid", std::move(uuid)},
                {"bundleID", bundle},
                {"type", type},
                {"amount", amount}};
}

// A name has 3 to 17 code points and starts with a letter, either a-z in both cases or anything
// from U+0600 to U+06FF. Length is counted in code points, so 17 letters of the second range pass
// although they take 34 bytes.
bool ValidName(std::string_view name) {
    // Decode UTF-8 and test each code point.
    std::vector<char32_t> points;
    for (size_t i = 0; i < name.size();) {
        auto c = static_cast<unsigned char>(name[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a sequence, such as a stray continuation byte.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, so the loop below cannot read
        // past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= name.size()) return false;
        // The mask keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for one, two or three
        // extra bytes. For 0xd8 0xb3 the lead leaves 0x18, and shifting by six and adding 0x33
        // gives U+0633.
        char32_t point = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(name[i + static_cast<size_t>(k)]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3f);
        }
        points.push_back(point);
        i += static_cast<size_t>(extra) + 1;
    }
    auto letter = [](char32_t p) {
        return (p >= 'a' && p <= 'z') || (p >= 'A' && p <= 'Z') || (p >= 0x600 && p <= 0x6ff);
    };
    // The size is tested before points[0] is read, so an empty name is refused without touching
    // the vector.
    if (points.size() < 3 || points.size() > 17 || !letter(points[0])) return false;
    // Digits, dots, underscores and hyphens count only after the first place: "a-1" passes and
    // "1ab" does not.
    return std::all_of(points.begin() + 1, points.end(), [&](char32_t p) {
        return letter(p) || (p >= '0' && p <= '9') || p == '.' || p == '_' || p == '-';
    });
}

// An empty text stands for an object without fields. Requests without a body therefore parse, and
// a required field that is absent is refused by its own name. The static readers also start from
// this state.
Body::Body(const std::string& text) {
    if (text.empty()) {
        root = json::object();
        return;
    }
    // With exceptions switched off, bad syntax comes back as a discarded value, so it gets the
    // same refusal as a valid array or number.
    root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) Refuse(400, "the body is not a JSON object");
}

// Keys match without regard to ASCII case, and the first match in document order wins. The sizes
// are compared first because std::equal reads as many characters from name as the key has. The
// pointer leads into root, so it must not outlive the Body.
const json* Body::Find(std::string_view name) const {
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &*it;
    }
    return nullptr;
}

// Lets a nested object go through the same checks as the top level by copying it into a temporary
// Body.
std::uint64_t Body::Unsigned(const json& object, std::string_view name, std::uint64_t max) {
    Body view("");
    view.root = object;
    return view.Unsigned(name, max);
}

std::string Body::Text(const json& object, std::string_view name, size_t maxBytes) {
    Body view("");
    view.root = object;
    return view.Text(name, maxBytes);
}

// Accepts 3 but refuses -1, 3.0 and "3", and treats a missing field like a wrong one. It relies on
// the parser storing integers without a minus sign as unsigned; a JSON value built in code from a
// signed int would be refused even if positive.
std::uint64_t Body::Unsigned(std::string_view name, std::uint64_t max) const {
    const json* value = Find(name);
    if (!value || !value->is_number_integer() || (value->is_number_integer() && !value->is_number_unsigned()))
        Refuse(400, std::string(name) + " must be a whole number of 0 or more");
    auto number = value->get<std::uint64_t>();
    if (number > max) Refuse(400, std::string(name) + " is too large");
    return number;
}

// Reads a whole number that fits in 32 bits with a sign, although the return type is wider.
std::int64_t Body::Signed(std::string_view name) const {
    const json* value = Find(name);
    if (!value || !value->is_number_integer()) Refuse(400, std::string(name) + " must be a whole number");
    // Large unsigned values have to be caught before the conversion to a signed type:
    // 18446744073709551615 would otherwise read as -1 and pass the range test below.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > INT32_MAX)
        Refuse(400, std::string(name) + " is too large");
    auto number = value->get<std::int64_t>();
    if (number < INT32_MIN || number > INT32_MAX) Refuse(400, std::string(name) + " is out of range");
    return number;
}

// The limit counts bytes of UTF-8, not characters. An empty text is refused unless the caller
// allows it, but a missing field is refused either way.
std::string Body::Text(std::string_view name, size_t maxBytes, bool allowEmpty) const {
    const json* value = Find(name);
    if (!value || !value->is_string()) Refuse(400, std::string(name) + " must be a text");
    auto text = value->get<std::string>();
    if (text.size() > maxBytes) Refuse(400, std::string(name) + " is too long");
    if (text.empty() && !allowEmpty) Refuse(400, std::string(name) + " is empty");
    return text;
}

// The parameters hide the members of the same name, and key has been moved from by the time the
// body runs, so the checks go through this->.
Accounts::Accounts(const Content& content, Store& store, const Clock& clock, std::string key, AccountOptions options)
    : content(content), store(store), clock(clock), key(std::move(key)), options(options) {
    // Comes before the other libsodium calls, which need it. A result of 1 means the library was
    // already started, so only a negative one is a failure.
    if (sodium_init() < 0) throw StoreError("libsodium cannot start");
    if (this->key.size() != crypto_generichash_KEYBYTES) throw StoreError("the server key must be 32 bytes");
    // A cost of zero means libsodium's interactive setting; other values are used as given.
    if (!this->options.hashOps) this->options.hashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    if (!this->options.hashMemory) this->options.hashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // A seed other than zero makes the random member repeatable between runs; zero draws a fresh
    // one.
    std::uint64_t seed = options.seed;
    if (!seed) randombytes_buf(&seed, sizeof seed);
    random.seed(seed);
    Migrate();
}

Accounts::~Accounts() = default;

void Accounts::Migrate() { store.Exec(kSchema); }

// A keyed hash without a salt: equal tokens give equal hashes, which lets AccountOfToken find the
// account by a plain SQL comparison. With a different server key, the stored hashes no longer
// match the tokens already handed out.
std::string Accounts::HashToken(std::string_view token) const {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return Hex(out, sizeof out);
}

// The result carries its own salt and cost settings. Two hashes of one password therefore differ
// and can't be compared in SQL, and old hashes still verify after the cost options change. This is
// slow by design, so callers do it before they open a transaction.
std::string Accounts::HashPassword(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.c_str(), password.size(), options.hashOps, options.hashMemory) != 0)
        throw StoreError("out of memory while hashing a password");
    return out;
}

// Writing the new hash over the old one leaves an account with a single valid token, so signing in
// on one device ends the earlier session. The plain token exists only in the return value.
std::string Accounts::IssueToken(std::uint32_t account) {
    std::string token = RandomHex(32);
    store.Prepare("UPDATE accounts SET token_hash = ?, signed_in = ? WHERE id = ?")
        .Bind(HashToken(token))
        .Bind(clock.Now())
        .Bind(account)
        .Run();
    return token;
}

// Writes the account and its starting armies, cards, decks and avatars in many statements, so the
// caller must hold a transaction. The password hash starts out empty, which Login refuses; both
// callers set the real one before they commit.
std::uint32_t Accounts::CreateAccount(const std::string& deviceId, const std::string& name, std::uint32_t version,
                                      const std::string& market) {
    const NewAccount& a = content.account;
    double now = clock.Now();
    store
        .Prepare("INSERT INTO accounts(device_id, password_hash, username, country, market, version, star, medal, "
                 "created) VALUES(?, '', ?, ?, ?, ?, ?, ?, ?)")
        .Bind(deviceId)
        .Bind(name)
        .Bind(a.country)
        .Bind(market)
        .Bind(version)
        .Bind(a.star)
        .Bind(a.medal)
        .Bind(now)
        .Run();
    // Has to be read before the inserts below, which would replace the last id.
    auto account = static_cast<std::uint32_t>(store.LastInsertId());
    // Content names armies by key, while decks store uuids that are new for each account. This map
    // joins the two; a deck naming a key that is not among the starting armies makes at() throw,
    // and the account is not committed.
    std::map<std::string, std::string> uuids;
    for (const auto& army : a.armies) {
        std::string uuid = RandomUuid();
        uuids[army.key] = uuid;
        store.Prepare("INSERT INTO armies(uuid, account, army, level, ultra_level) VALUES(?, ?, ?, 1, 1)")
            .Bind(uuid)
            .Bind(account)
            .Bind(army.army)
            .Run();
        // Two starting armies may share one army id, and cards are counted per id, so a second row
        // is skipped instead of failing on the primary key.
        store.Prepare("INSERT OR IGNORE INTO cards(account, army) VALUES(?, ?)").Bind(account).Bind(army.army).Run();
    }
    // An UPDATE changes only rows that exist, so a count takes effect just for army ids inserted
    // above.
    for (const auto& [army, cards] : a.cards)
        store.Prepare("UPDATE cards SET cards = ? WHERE account = ? AND army = ?")
            .Bind(cards)
            .Bind(account)
            .Bind(army)
            .Run();
    for (const auto& deck : a.decks) {
        json items = json::array();
        for (const auto& [keyName, cell] : deck.units)
            items.push_back({{"uuid", uuids.at(keyName)}, {"x", cell.x}, {"y", cell.y}});
        // Content gives spells no cell of their own, so each one gets the same fixed position.
        for (const auto& keyName : deck.spells)
            items.push_back({{"uuid", uuids.at(keyName)}, {"x", 8}, {"y", 8}});
        store.Prepare("INSERT INTO decks(account, ord, active, items) VALUES(?, ?, ?, ?)")
            .Bind(account)
            .Bind(deck.order)
            .Bind(deck.active ? 1 : 0)
            .Bind(items.dump())
            .Run();
    }
    for (const auto& avatar : content.avatars)
        if (avatar.owned)
            store.Prepare("INSERT INTO avatars(account, avatar, selected) VALUES(?, ?, ?)")
                .Bind(account)
                .Bind(avatar.id)
                .Bind(avatar.id == a.avatar ? 1 : 0)
                .Run();
    return account;
}

// The mutex is held for the whole request, so requests run one at a time and the helpers below
// need no locks of their own. RealtimeToken and LinkDevice are entered from outside this path and
// take the lock themselves.
Reply Accounts::Handle(const Request& request) {
    std::lock_guard lock(mutex);
    try {
        // A body sent with any method but POST is ignored, not parsed. Parsing happens inside the
        // try, so a refusal from the constructor becomes a reply too.
        Body body(request.method == "POST" ? request.body : std::string());
        Context cx{.body = &body, .now = clock.Now()};
        return Route(cx, request);
    } catch (const Refusal& refusal) {
        return {refusal.status, refusal.reason};
    } catch (const StoreError& e) {
        spdlog::error("account store: {}", e.what());
        return {500, "the server failed"};
    } catch (const nlohmann::ordered_json::exception&) {
        // JSON exceptions derive from std::exception, so this handler must stay ahead of the
        // general one, or a wrongly shaped field would be answered with 500 instead of 400.
        return {400, "malformed request"};
    } catch (const std::exception& e) {
        spdlog::error("account route {}: {}", request.route, e.what());
        return {500, "the server failed"};
    }
}

Reply Accounts::Route(Context& cx, const Request& request) {
    const std::string& r = request.route;
    bool get = request.method == "GET", post = request.method == "POST";
    // These two identify the caller by the Basic header, so they are served before a token is
    // asked for.
    if (post && r == "user/register") return Register(cx, request);
    if (post && r == "user/login") return Login(cx, request);

    struct Entry {
        const char* route;
        bool post;
        Reply (Accounts::*handler)(Context&);
    };
    // Holds the routes whose handlers take just the context. Those with another signature or an
    // inline answer are listed in simple and dispatched by the ifs further down; a new route of
    // that kind must be added in both places.
    static const Entry table[] = {
        {"user/name", true, &Accounts::ChangeName},
        {"army/deck", true, &Accounts::ChangeDeck},
        {"chest/unlock", true, &Accounts::UnlockChest},
        {"chest/claim", true, &Accounts::ClaimChest},
        {"chest/claim/free", false, &Accounts::FreeChest},
        {"chest/skip", true, &Accounts::SkipChest},
        {"chest/ads", true, &Accounts::ChestAdvert},
        {"shop", false, &Accounts::Shop},
        {"shop/purchase", true, &Accounts::Purchase},
        {"avatar/select", false, &Accounts::SelectedAvatar},
        {"season", false, &Accounts::Season},
        {"season/claim", true, &Accounts::ClaimSeason},
        {"leaderboard/season", false, &Accounts::Leaderboard},
        {"inbox", false, &Accounts::Inbox},
        {"inbox/claim", true, &Accounts::ClaimInbox},
        {"report/set", true, &Accounts::Feedback},
        {"tutorial/set", true, &Accounts::SetTutorial},
        {"tutorial/reward", false, &Accounts::TutorialReward},
    };
    // known means the path exists, found that the method fits as well. A GET on "army/deck" is
    // known but not found: it gets 403 without a token and, once signed in, the 404 at the end.
    bool known = false;
    const Entry* found = nullptr;
    for (const auto& e : table)
        if (r == e.route) {
            known = true;
            if ((e.post && post) || (!e.post && get)) found = &e;
        }
    bool simple = r == "army" || r == "chest" || r == "avatar" || r == "config" || r == "match" ||
                  r == "army/upgrade" || r == "army/upgrade/power";
    if (!known && !simple) Refuse(404, "no such route");

    // From here on the caller is identified, and handlers take the account from the context, never
    // from the request body.
    auto account = AccountOfToken(request.token);
    if (!account) Refuse(403, "sign in first");
    cx.account = *account;

    if (found) return (this->*found->handler)(cx);
    if (get && r == "army") return Armies();
    if (get && r == "chest") return ChestList();
    if (get && r == "avatar") return Avatars();
    if (get && r == "config") return {200, content.ConfigJson().dump()};
    if (get && r == "match") {
        json list = json::array();
        for (const auto& m : content.matches)
            list.push_back(content.MatchJson(m));
        return {200, list.dump()};
    }
    if (post && r == "army/upgrade") return Upgrade(cx, false);
    if (post && r == "army/upgrade/power") return Upgrade(cx, true);
    Refuse(404, "no such route for this method");
}

// Tokens from IssueToken have 64 characters, so the limit of 128 turns away oversized input before
// it is hashed. token_hash is unique, so one row at most can match.
std::optional<std::uint32_t> Accounts::AccountOfToken(std::string_view token) {
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto s = store.Prepare("SELECT id FROM accounts WHERE token_hash = ?");
    s.Bind(HashToken(token));
    if (!s.Step()) return std::nullopt;
    return static_cast<std::uint32_t>(s.Int(0));
}

// Derives a second token from the account's stored token hash instead of saving one. It stays the
// same between calls until the next sign-in replaces that hash. The prefix keeps it apart from the
// hash of a sign-in token, which is plain hex.
std::string Accounts::RealtimeToken(std::uint32_t account) {
    std::lock_guard lock(mutex);
    auto s = store.Prepare("SELECT token_hash FROM accounts WHERE id = ?");
    s.Bind(account);
    std::string stored = s.Step() ? s.Text(0) : std::string();
    return HashToken("realtime:" + std::to_string(account) + ":" + stored);
}

// Only the id half of the credential is used; the server makes up the password itself. The client
// must keep what it receives, because Login needs it and the store has only its hash.
Reply Accounts::Register(Context& cx, const Request& request) {
    auto credential = ParseBasic(request.authorization);
    if (!credential) Refuse(403, "a device credential is needed");
    const std::string& device = credential->first;
    if (device.empty() || device.size() > kMaxText || !Printable(device)) Refuse(400, "the device id is not valid");
    std::string name = cx.body->Text("name", kMaxText);
    if (!ValidName(name)) Refuse(400, "the name is not valid");
    auto version = static_cast<std::uint32_t>(cx.body->Unsigned("version"));
    // The market may be missing or empty, but a value that is not text is still refused.
    std::string market = cx.body->Find("market") ? cx.body->Text("market", kMaxText, true) : std::string();

    std::string password = RandomHex(24);
    std::string hash = HashPassword(password); // slow: outside the transaction
    Store::Transaction tx(store);
    {
        // The check and the insert share one transaction, so the device cannot be taken in
        // between. The inner block ends this statement before the writes start.
        auto s = store.Prepare("SELECT 1 FROM accounts WHERE device_id = ?");
        s.Bind(device);
        if (s.Step()) Refuse(403, "this device is registered already");
    }
    std::uint32_t account = CreateAccount(device, name, version, market);
    store.Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?").Bind(hash).Bind(account).Run();
    std::string token = IssueToken(account);
    // Built before the commit, so a failure while reading the new account back leaves nothing
    // committed.
    json user = UserJson(account);
    tx.Commit();
    // UserJson leaves both fields empty. The password travels under "googleID", and this reply is
    // the one place where Register reveals it.
    user["googleID"] = password;
    user["token"] = token;
    return {200, user.dump()};
}

Reply Accounts::Login(Context& cx, const Request& request) {
    auto credential = ParseBasic(request.authorization);
    if (!credential) Refuse(403, "a device credential is needed");
    (void)cx.body->Unsigned("version");
    // Account 0 and an empty hash stand for "no such device" until the query finds a row.
    std::string hash;
    std::uint32_t account = 0;
    {
        auto s = store.Prepare("SELECT id, password_hash FROM accounts WHERE device_id = ?");
        s.Bind(credential->first);
        if (s.Step()) {
            account = static_cast<std::uint32_t>(s.Int(0));
            hash = s.Text(1);
        }
    }
    const std::string& password = credential->second;
    // An unknown device and a wrong password get the same answer, so the reply does not tell which
    // it was. The earlier tests also keep an empty hash away from the verifier.
    if (!account || hash.empty() || crypto_pwhash_str_verify(hash.c_str(), password.c_str(), password.size()) != 0)
        Refuse(403, "unknown device or wrong password");
    Store::Transaction tx(store);
    std::string token = IssueToken(account);
    json user = UserJson(account);
    tx.Commit();
    user["token"] = token;
    return {200, user.dump()};
}

// The first change is free; changed_name is then set, and later ones are paid for. The payment and
// the new name are committed together, so neither happens without the other.
Reply Accounts::ChangeName(Context& cx) {
    std::string name = cx.body->Text("newName", kMaxText);
    if (!ValidName(name)) Refuse(400, "the name is not valid");
    Store::Transaction tx(store);
    auto s = store.Prepare("SELECT changed_name, star, medal FROM accounts WHERE id = ?");
    s.Bind(cx.account);
    s.Step();
    if (s.Int(0)) {
        // After the first change a new name costs what the configuration says.
        std::uint32_t price = 0, priceType = kPriceMedal;
        // The price starts at zero in medals, so without a "change_name" row in the configuration
        // later changes cost nothing either.
        for (const auto& row : content.ConfigJson())
            if (row["key"] == "change_name") {
                price = row["value"].value("price", 0u);
                priceType = row["value"].value("priceType", static_cast<std::uint32_t>(kPriceMedal));
            }
        const char* column = priceType == kPriceStar ? "star" : "medal";
        // Columns 1 and 2 are star and medal in the SELECT above, so its order matters here. With
        // a price of 50, a balance of 49 is refused and one of 50 goes down to 0.
        if (s.Int(priceType == kPriceStar ? 1 : 2) < price) Refuse(403, "not enough to pay for a new name");
        // A column name cannot be bound as a parameter, so it is joined into the SQL; it can only
        // be one of the two literals above.
        store.Prepare(std::string("UPDATE accounts SET ") + column + " = " + column + " - ? WHERE id = ?")
            .Bind(price)
            .Bind(cx.account)
            .Run();
    }
    store.Prepare("UPDATE accounts SET username = ?, changed_name = 1 WHERE id = ?").Bind(name).Bind(cx.account).Run();
    json user = UserJson(cx.account);
    tx.Commit();
    return {200, user.dump()};
}

// Ties a device id to an account and returns the new plain password for it. Account 0 asks for a
// new account with the default name; any other number moves that account to the device. The result
// is empty when the id is not valid, the device already belongs to an account, even this same one,
// or the account does not exist. Store errors reach the caller as exceptions, since Handle is not
// involved.
std::optional<std::string> Accounts::LinkDevice(std::uint32_t account, const std::string& deviceId) {
    if (deviceId.empty() || deviceId.size() > kMaxText || !Printable(deviceId)) return std::nullopt;
    std::lock_guard lock(mutex);
    std::string password = RandomHex(24);
    std::string hash = HashPassword(password);
    Store::Transaction tx(store);
    {
        auto s = store.Prepare("SELECT id FROM accounts WHERE device_id = ?");
        s.Bind(deviceId);
        if (s.Step()) return std::nullopt;
    }
    if (account == 0) {
        account = CreateAccount(deviceId, content.account.username, 0, "");
    } else {
        auto s = store.Prepare("SELECT 1 FROM accounts WHERE id = ?");
        s.Bind(account);
        if (!s.Step()) return std::nullopt;
        store.Prepare("UPDATE accounts SET device_id = ? WHERE id = ?").Bind(deviceId).Bind(account).Run();
    }
    // Replaces the previous password, so an existing account can no longer sign in with the old
    // one.
    store.Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?").Bind(hash).Bind(account).Run();
    tx.Commit();
    return password;
}

// Returns JSON null when the uuid does not belong to this account, which DeckJson uses to skip
// entries. The LEFT JOIN keeps an army that has no cards row and reports zero cards for it.
json Accounts::OwnedArmyJson(std::uint32_t account, const std::string& uuid) {
    auto s = store.Prepare("SELECT a.army, a.level, a.ultra_level, COALESCE(c.cards, 0), COALESCE(c.ultra, 0) "
                           "FROM armies a LEFT JOIN cards c ON c.account = a.account AND c.army = a.army "
                           "WHERE a.account = ? AND a.uuid = ?");
    s.Bind(account).Bind(uuid);
    if (!s.Step()) return nullptr;
    auto id = static_cast<std::uint32_t>(s.Int(0));
    // An army id that content does not define still yields an entry, with "army" set to null;
    // readers such as the power sum in UserJson have to test for that.
    const ArmyDef* def = content.Army(id);
    return json{{"ID", id},
                {"uuid", uuid},
                {"army", def ? content.ArmyJson(*def) : json(nullptr)},
                {"cards", s.Int(3)},
                {"ultraPowerCards", s.Int(4)},
                {"ultraPowerLevel", s.Int(2)},
                {"level", s.Int(1)}};
}

// The account is part of the condition, so another player's deck id gives null just like one that
// does not exist.
json Accounts::DeckJson(std::uint32_t account, std::int64_t deckId) {
    auto s = store.Prepare("SELECT ord, active, items FROM decks WHERE id = ? AND account = ?");
    s.Bind(deckId).Bind(account);
    if (!s.Step()) return nullptr;
    json armies = json::array();
    for (const auto& item : json::parse(s.Text(2))) {
        json owned = OwnedArmyJson(account, item["uuid"].get<std::string>());
        // A uuid in the stored list that the account does not own is left out of the reply; the
        // stored text stays as it is.
        if (owned.is_null()) continue;
        armies.push_back({{"x", item["x"]}, {"y", item["y"]}, {"army", owned}});
    }
    return json{{"ID", deckId}, {"order", s.Int(0)}, {"armies", armies}, {"isActive", s.Int(1) != 0}};
}

// Looks the chest up by id alone, so the caller must pass one that belongs to the right account,
// as UserJson does.
json Accounts::HeldChestJson(std::int64_t chestId) {
    auto s = store.Prepare("SELECT chest, state, unlock_end FROM chests WHERE id = ?");
    s.Bind(chestId);
    if (!s.Step()) return nullptr;
    const ChestDef* def = content.Chest(static_cast<std::uint32_t>(s.Int(0)));
    auto state = static_cast<std::uint32_t>(s.Int(1));
    double remaining = 0;
    if (state == kUnlocking) {
        // The end of unlocking is worked out on reading and not written back. With unlock_end at
        // 1000, a clock of 940 gives 60 seconds left; at 1000 or later the reply says unlocked
        // with 0 left, while the row still says unlocking.
        remaining = s.Real(2) - clock.Now();
        if (remaining <= 0) state = kUnlocked, remaining = 0;
    }
    return json{{"ID", chestId},
                {"chest", def ? content.ChestJson(*def) : json(nullptr)},
                {"state", state},
                {"remainingTime", remaining}};
}

// Gathers the complete user record that sign-in and name changes return. It is called inside their
// transactions, so it shows their writes before the commit.
json Accounts::UserJson(std::uint32_t account) {
    auto s = store.Prepare("SELECT device_id, username, country, star, medal, xp, flag, hat, wins, losses, draws, "
                           "changed_name, next_free_chest, signed_in FROM accounts WHERE id = ?");
    s.Bind(account);
    if (!s.Step()) Refuse(404, "no such account");
    double now = clock.Now();
    // Several fields are constants with no column behind them. The tag is the id plus 1000, so
    // account 7 gets "1007". The free chest time is clamped: due at 500, it shows 50 at time 450
    // and 0 from 500 on.
    json user{{"ID", account},
              {"googleID", ""},
              {"deviceID", s.Text(0)},
              {"username", s.Text(1)},
              {"tag", std::to_string(1000 + account)},
              {"gmail", ""},
              {"tutorialStep", 0},
              {"totalWin", s.Int(8)},
              {"totalLose", s.Int(9)},
              {"mmp", 0},
              {"totalDraw", s.Int(10)},
              {"star", s.Int(3)},
              {"medal", s.Int(4)},
              {"xp", s.Int(5)},
              {"flag", s.Int(6)},
              {"goldCup", 0},
              {"silverCup", 0},
              {"bronzeCup", 0},
              {"openedNewArmyChest", 0},
              {"hat", s.Int(7)},
              {"country", s.Text(2)},
              {"freeChestRemainingTime", std::max(0.0, s.Real(12) - now)},
              {"isChangedName", s.Int(11) != 0},
              {"testGroup", 0},
              {"token", ""},
              {"expireAt", nullptr}};
    json armies = json::array();
    {
        // The table's key is a random uuid, so ordering by rowid gives a steady order where the
        // uuid would give a scrambled one.
        auto a = store.Prepare("SELECT uuid FROM armies WHERE account = ? ORDER BY rowid");
        a.Bind(account);
        while (a.Step())
            armies.push_back(OwnedArmyJson(account, a.Text(0)));
    }
    user["armies"] = armies;
    json tutorial = json::array();
    {
        auto t = store.Prepare("SELECT route, step FROM tutorial WHERE account = ? ORDER BY route");
        t.Bind(account);
        while (t.Step())
            tutorial.push_back({{"ID", t.Text(0)}, {"step", t.Int(1)}});
    }
    user["tutorial"] = {{"data", tutorial}};
    json decks = json::array();
    {
        auto d = store.Prepare("SELECT id FROM decks WHERE account = ? ORDER BY ord");
        d.Bind(account);
        // The ids are read to the end first, and only then does DeckJson run its own queries for
        // each.
        std::vector<std::int64_t> ids;
        while (d.Step())
            ids.push_back(d.Int(0));
        for (auto id : ids) {
            json deck = DeckJson(account, id);
            if (deck["isActive"].get<bool>()) {
                // Power is the sum of levels in the active deck, without spells and without armies
                // unknown to content: units of level 3 and 2 beside a spell of level 5 give 5.
                // With no active deck, "mmp" keeps its 0.
                std::uint32_t power = 0;
                for (const auto& item : deck["armies"])
                    if (item["army"]["army"].is_object() && item["army"]["army"]["type"] != kSpellType)
                        power += item["army"]["level"].get<std::uint32_t>();
                user["mmp"] = power;
            }
            decks.push_back(std::move(deck));
        }
    }
    user["decks"] = decks;
    json chests = json::array();
    {
        auto c = store.Prepare("SELECT id FROM chests WHERE account = ? ORDER BY id");
        c.Bind(account);
        std::vector<std::int64_t> ids;
        while (c.Step())
            ids.push_back(c.Int(0));
        for (auto id : ids)
            chests.push_back(HeldChestJson(id));
    }
    user["chests"] = chests;
    json avatars = json::array();
    {
        auto v = store.Prepare("SELECT avatar, selected FROM avatars WHERE account = ? ORDER BY avatar");
        v.Bind(account);
        while (v.Step()) {
            auto id = static_cast<std::uint32_t>(v.Int(0));
            // Stays empty if content no longer lists the avatar, so an owned one is still reported
            // by its id.
            std::string name;
            for (const auto& def : content.avatars)
                if (def.id == id) name = def.name;
            avatars.push_back({{"ID", id}, {"isSelected", v.Int(1) != 0}, {"avatar", {{"ID", id}, {"name", name}}}});
        }
    }
    user["avatars"] = avatars;
    return user;
}

} // namespace backend
