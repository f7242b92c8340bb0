/*
 * Checks that loading the content refuses bad data and says where the fault lies. Each test works
 * on a private copy of the content folder: Edit spoils one JSON file in it, and LoadError loads
 * the folder and returns the message. The real assets are only read.
 */
#include "Fixture.h"

#include <fstream>
#include <functional>
#include <unistd.h>

namespace backend::testing {
namespace {

using json = nlohmann::ordered_json;

// The content folder copied beside its deck rules, so that one file can be spoiled at a time.
class ContentTest : public ::testing::Test {
protected:
    // The process ID and the test's name keep test processes that run side by side out of each
    // other's folder.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zelkora-content-" + std::to_string(getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path dir = root / "server";

    // Clears the folder before copying, so it can be called again in the middle of a test to get
    // the data back unspoiled.
    void SetUp() override {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Managers");
        std::filesystem::copy(ContentDir(), dir, std::filesystem::copy_options::recursive);
        // The deck rules lie outside the server folder, in a sibling named Managers, and the copy
        // keeps that relative place.
        std::filesystem::copy(ContentDir() / ".." / "Managers" / "GamePlayBalance.json",
                              root / "Managers" / "GamePlayBalance.json");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The reading stream is a temporary that closes at the end of its statement, before the same
    // file is truncated for writing.
    void Edit(const std::string& file, const std::function<void(json&)>& change) {
        json data;
        std::ifstream(dir / file) >> data;
        change(data);
        std::ofstream(dir / file, std::ios::trunc) << data.dump();
    }

    /// The reason loading gives, or "" when it loads.
    std::string LoadError() {
        // Only a ContentError counts as a refusal; another exception escapes and fails the test.
        try {
            Content::Load(dir);
        } catch (const ContentError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(ContentTest, ABadDeckInTheDataFailsLoadingWithItsPlaceAndReason) {
    struct Case {
        const char* what;
        std::string file;
        std::function<void(json&)> change;
        std::string error; // the end of the message
    };
    // Picks the second bot deck, which is why the messages below name bots.decks[1].
    auto bot = [](json& d) -> json& { return d["bots"]["decks"][1]; };
    // A unit entry is [army id, x, y]: {1, 3, 2} puts army 1 at x 3, y 2, on cells another unit
    // already covers. The account file names armies by key instead, as in {"gunner", 6, 5}.
    const Case cases[] = {
        {"overlapping footprints", "matches.json", [&](json& d) { bot(d)["units"][1] = {1, 3, 2}; },
         "matches.json: bots.decks[1]: two units overlap"},
        {"a footprint off the grid", "matches.json", [&](json& d) { bot(d)["units"][2] = {4, 6, 2}; },
         "matches.json: bots.decks[1]: a unit leaves the grid"},
        {"six units", "matches.json", [&](json& d) { bot(d)["units"].erase(0); },
         "matches.json: bots.decks[1]: a deck holds exactly 7 units"},
        {"too much spell room", "matches.json", [&](json& d) { bot(d)["spells"] = {19, 17}; },
         "matches.json: bots.decks[1]: the spells take too much room"},
        {"a spell among the units", "matches.json", [&](json& d) { bot(d)["units"][0] = {16, 6, 3}; },
         "matches.json: bots.decks[1].units: entries are [army id, x, y] of a known unit"},
        {"a unit among the spells", "matches.json", [&](json& d) { bot(d)["spells"] = {5}; },
         "matches.json: bots.decks[1].spells: names 5, which is no spell"},
        {"a new account's deck with two units on one cell", "account.json",
         [](json& d) { d["decks"][2]["units"][0] = {"gunner", 6, 5}; }, "account.json: decks[2]: two units overlap"},
        {"a new account's deck naming no army", "account.json", [](json& d) { d["decks"][0]["spells"][0] = "bazooka"; },
         "account.json: decks[0].spells: names the key \"bazooka\", which no army has"},
    };
    for (const Case& c : cases) {
        // Restores the whole folder, or the previous case's fault would still be there and could
        // be reported first.
        SetUp();
        Edit(c.file, c.change);
        std::string error = LoadError();
        // Only the end is compared, so whatever stands before the file name doesn't matter.
        EXPECT_TRUE(error.ends_with(c.error)) << c.what << ": " << error;
    }
}

TEST_F(ContentTest, AnOfferInACurrencyThatIsNeverChargedFailsLoading) {
    Edit("shop.json", [](json& d) { d["static"][0]["priceType"] = 4; }); // keys: nothing would be paid
    EXPECT_TRUE(LoadError().ends_with("shop.json: static[0].priceType: an offer costs stars, medals or an advert"))
        << LoadError();
}

} // namespace
} // namespace backend::testing
