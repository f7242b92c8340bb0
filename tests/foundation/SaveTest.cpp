// Save files byte for byte, the preferences on a first run, and what a damaged or odd save reads as.
#include "FoundationFixture.h"
#include "engine/device/DataDirectory.h"
#include "foundation/Nrbf.h"
#include "foundation/SaveObject.h"

#include <fstream>

namespace {

// A minimal record with the Write and Read pair that SaveObject works through. Write takes an
// ordered_json so that Text stays ahead of Count; a plain json would sort the keys and change the
// file's bytes.
struct Note {
    std::string Text = "none";
    int Count = 0;
    void Write(nlohmann::ordered_json& j) const {
        j["Text"] = Text;
        j["Count"] = Count;
    }
    // A field that is missing or of the wrong type leaves the member as it was, so a fresh Note
    // keeps its default there.
    void Read(const nlohmann::json& j) {
        if (auto it = j.find("Text"); it != j.end() && it->is_string()) Text = it->get<std::string>();
        if (auto it = j.find("Count"); it != j.end() && it->is_number_integer()) Count = it->get<int>();
    }
};

// A file that can't be read gives an empty string, so a missing file fails a comparison with
// expected bytes instead of throwing.
std::string FileBytes(const std::filesystem::path& file) { return engine::device::ReadFile(file).value_or(""); }

// Makes the folder first, because each test starts with an empty data directory and nothing has
// created customSave yet.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Stream(const std::string& json) {
    auto b = Nrbf::Encode(json);
    return std::string(b.begin(), b.end());
}

// Compared byte for byte with the file, so the order of the keys and the spelling of numbers
// count: 1.0 must not become 1.
const std::string kDefaults = R"({"Side":0,"Language":0,"ColorTeam":0,"ShowedFeedbackPanel":false,)"
                              R"("SoundMultiplier":1.0,"MusicMultiplier":1.0,"BotWins":3})";

} // namespace

using Saves = FoundationFixture;

TEST_F(Saves, FileIsTheStreamOfTheRecordByteForByte) {
    SaveObject<Note> save("note", "data");
    save.Load();
    save.Data().Text = std::string(150, 'a'); // the JSON runs past 127 bytes: a two-byte length
    save.Data().Count = 7;
    ASSERT_TRUE(save.Save());

    const std::string json = R"({"Text":")" + std::string(150, 'a') + R"(","Count":7})";
    ASSERT_EQ(json.size(), 171u);
    std::string expected;
    expected += '\x00';
    // The length is passed because the literal holds zero bytes; without it the string would end
    // at the first one.
    expected += std::string("\x01\x00\x00\x00", 4); // root id 1
    expected += std::string("\xff\xff\xff\xff", 4); // header id -1
    expected += std::string("\x01\x00\x00\x00", 4); // major version 1
    expected += std::string("\x00\x00\x00\x00", 4); // minor version 0
    expected += '\x06';                             // string object
    expected += std::string("\x01\x00\x00\x00", 4); // object id 1
    // 171 is 1 × 128 + 43. The low part, 43 or 0x2B, gets the continuation bit and becomes 0xAB,
    // and the 1 follows.
    expected += std::string("\xab\x01", 2);         // 171: low seven bits first, continuation bit set
    expected += json;
    expected += '\x0b';
    EXPECT_EQ(FileBytes(dataDir / "customSave" / "note.data"), expected);

    // A second object has nothing in memory, so what it shows must have come from the file.
    SaveObject<Note> again("note", "data");
    again.Load();
    EXPECT_EQ(again.Data().Text, std::string(150, 'a'));
    EXPECT_EQ(again.Data().Count, 7);
}

TEST_F(Saves, FirstRunWritesTheDefaultsAndStartsInPersian) {
    // Has to exist before the first call to Preferences, since that call loads the save and logs
    // that there is none.
    LogCapture log;
    EXPECT_EQ(Preferences::Language(), Localization::Language::FA);
    EXPECT_EQ(Localization::LocalizationManager::Instance().CurrentLanguage, Localization::Language::FA);
    EXPECT_NE(log.Take().find("error|SAVECLASS: No data found for Zelkora2Prefs save, creating one"),
              std::string::npos);
    EXPECT_EQ(FileBytes(dataDir / "customSave" / "Zelkora2Prefs.data"), Stream(kDefaults));
}

TEST_F(Saves, StoredLanguageIsTheOneTheTextsStartIn) {
    WriteBytes(dataDir / "customSave" / "Zelkora2Prefs.data", Stream(R"({"Language":1})"));
    // Either manager first: the texts end in the stored language.
    EXPECT_EQ(Localization::LocalizationManager::Instance().CurrentLanguage, Localization::Language::EN);
    // Forgets both managers but leaves the file, so the same save is now read with Preferences
    // asked first.
    Fresh();
    EXPECT_EQ(Preferences::Language(), Localization::Language::EN);
    EXPECT_EQ(Localization::LocalizationManager::Instance().CurrentLanguage, Localization::Language::EN);
}

TEST_F(Saves, OddValuesReadAsTheirDefaults) {
    struct Case {
        const char* json;
        Side side;
        Localization::Language language;
        Preferences::Color color;
        float sound, music;
        int botWins;
        bool feedback;
    };
    // Each field is judged alone, and a bad one takes its default, not the nearest allowed value:
    // a SoundMultiplier of 1.5 reads as 1, BotWins of 9 as 3 and a MusicMultiplier of -0.1 as 1. A
    // fraction or a string where a whole number belongs counts as bad too, and unknown keys such
    // as Extra are ignored.
    const Case cases[] = {
        {"{}", Side::Left, Localization::Language::FA, Preferences::Color::Blue, 1, 1, 3, false},
        {R"({"Side":1,"Language":1,"ColorTeam":1,"SoundMultiplier":0.7,"ShowedFeedbackPanel":true})", Side::Right,
         Localization::Language::EN, Preferences::Color::Red, 0.7f, 1, 3, true},
        {R"({"Side":5,"Language":-1,"ColorTeam":2,"SoundMultiplier":1.5,"MusicMultiplier":-0.1,"BotWins":9})",
         Side::Left, Localization::Language::FA, Preferences::Color::Blue, 1, 1, 3, false},
        {R"({"Side":"Right","BotWins":2.5,"MusicMultiplier":0.25,"Extra":[1,2]})", Side::Left,
         Localization::Language::FA, Preferences::Color::Blue, 1, 0.25f, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The managers load once and then answer from memory, so they must be forgotten, and the
        // file written, before the first getter of each case.
        Fresh();
        WriteBytes(dataDir / "customSave" / "Zelkora2Prefs.data", Stream(c.json));
        EXPECT_EQ(Preferences::Side(), c.side);
        EXPECT_EQ(Preferences::Language(), c.language);
        EXPECT_EQ(Preferences::ColorTeam(), c.color);
        EXPECT_EQ(Preferences::SoundMultiplier(), c.sound);
        EXPECT_EQ(Preferences::MusicMultiplier(), c.music);
        EXPECT_EQ(Preferences::BotWins(), c.botWins);
        EXPECT_EQ(Preferences::ShowedFeedback(), c.feedback);
    }
}

TEST_F(Saves, UnreadableSaveIsKeptAsideAndTheDefaultsUsed) {
    const auto file = dataDir / "customSave" / "Zelkora2Prefs.data";
    const std::string good = Stream(R"({"Side":1})");
    // Each entry fails at a different stage: the stream's framing, then parsing the JSON, then its
    // shape. The last one replaces the one-byte size with FF 7F, which is 127 + 127 × 128 = 16383,
    // far more than follows.
    const std::string cases[] = {
        good.substr(0, good.size() - 5),                                   // cut short
        "PK\x03\x04 not a stream at all",                                  // another format
        Stream("Side = Right"),                                            // not JSON
        Stream("[1, 2]"),                                                  // JSON, but not an object
        good.substr(0, 22) + std::string("\xff\x7f", 2) + good.substr(23), // a length beyond the file
    };
    for (const auto& bytes : cases) {
        Fresh();
        // Clears the copy kept by the previous case; otherwise this one would be kept under a
        // numbered name and the check below would read the old bytes.
        std::filesystem::remove(std::filesystem::path(file) += ".broken");
        WriteBytes(file, bytes);
        LogCapture log;
        EXPECT_EQ(Preferences::Side(), Side::Left);
        EXPECT_NE(log.Take().find("error|SAVECLASS: Zelkora2Prefs save can't be read"), std::string::npos);
        // The copy holds the damaged bytes untouched, while a save with the defaults takes the
        // original's place.
        EXPECT_EQ(FileBytes(std::filesystem::path(file) += ".broken"), bytes);
        EXPECT_EQ(FileBytes(file), Stream(kDefaults));
    }
}

TEST_F(Saves, ASecondUnreadableSaveKeepsTheFirstKeptCopy) {
    const auto file = dataDir / "customSave" / "Zelkora2Prefs.data";
    const auto first = std::filesystem::path(file) += ".broken";
    const auto second = std::filesystem::path(file) += ".broken-2";
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    for (const char* bytes : {"first bad file", "second bad file"}) {
        // Each pass acts as a new start of the game over the same directory, so the second bad
        // file meets the copy already kept from the first.
        Fresh();
        WriteBytes(file, bytes);
        EXPECT_EQ(Preferences::Side(), Side::Left);
    }
    EXPECT_EQ(FileBytes(first), "first bad file");
    EXPECT_EQ(FileBytes(second), "second bad file");
}

TEST_F(Saves, ChangesReachTheFileOnlyThroughTheHandlerOrSave) {
    const auto file = dataDir / "customSave" / "Zelkora2Prefs.data";
    // The first use writes the defaults file that the next comparison needs.
    Preferences::Instance();
    int raised = 0;

    Preferences::SetSide(Side::Right); // no handler in the slot: memory only
    EXPECT_EQ(FileBytes(file), Stream(kDefaults));

    Preferences::OnPrefrencesChange = [&] {
        ++raised;
        Preferences::Save();
    };
    // The count is held between 0 and 5: 3 - 2 = 1, then 1 - 2 stops at 0, then 0 + 9 stops at 5.
    Preferences::ChangeBotWins(-2);
    EXPECT_EQ(Preferences::BotWins(), 1);
    Preferences::ChangeBotWins(-2);
    EXPECT_EQ(Preferences::BotWins(), 0);
    Preferences::ChangeBotWins(+9);
    EXPECT_EQ(Preferences::BotWins(), 5);
    Preferences::ChangeMusicVolume(0.7f);
    // Neither the win count nor the music volume raises the handler, so these changes are still in
    // memory only.
    EXPECT_EQ(raised, 0);

    Preferences::SetColorTeam(Preferences::Color::Red);
    EXPECT_EQ(raised, 1);
    // One save writes the whole record, so the earlier silent changes to side, wins and music
    // arrive along with the colour. The volume must print as 0.7, not as the float widened to
    // 0.699999988.
    EXPECT_EQ(FileBytes(file), Stream(R"({"Side":1,"Language":0,"ColorTeam":1,"ShowedFeedbackPanel":false,)"
                                      R"("SoundMultiplier":1.0,"MusicMultiplier":0.7,"BotWins":5})"));
}

TEST_F(Saves, FailedWriteIsReportedAndLeavesWhatWasThere) {
    // Something that can't be replaced stands where the save goes (a folder with a file in it).
    const auto file = dataDir / "customSave" / "note.data";
    // Makes note.data itself a folder. With a file inside, it can't be replaced by a plain file.
    WriteBytes(file / "keep", "kept");
    SaveObject<Note> save("note", "data");
    LogCapture log;
    EXPECT_FALSE(save.Save());
    EXPECT_NE(log.Take().find("error|"), std::string::npos);
    // The failed save must not have cleared the way by deleting what stood there.
    EXPECT_EQ(FileBytes(file / "keep"), "kept");
}
