// The effect pool, text lookups and bindings, mirrored rows, the panel rules, the level curve, time texts and the
// ticker.
#include "FoundationFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/audio/AudioClip.h"
#include "engine/device/Url.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Dispatcher.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "foundation/GlobalData.h"
#include "foundation/Icons.h"
#include "foundation/Notifications.h"
#include "foundation/Panel.h"
#include "foundation/Sound.h"
#include "foundation/TimeManager.h"
#include "foundation/Utility.h"

using Services = FoundationFixture;
using Localization::Language;
using Localization::LocalizationManager;

// A source moves from availableSources to workingSources when an effect starts and returns once
// the clip's length has passed in frame time. The frames here last 0.125 s.
TEST_F(Services, EffectPoolHandsOutFreeSourcesAndDropsTheRest) {
    auto& object = engine::Object::Create("Sound Manager");
    auto& player = object.AddComponent<SFXSystem::core::SoundBehaviour>();
    player.MakeSources(4);
    // A copy of the list, taken while every source is free, to compare the order with at the end.
    const auto pool = player.availableSources;
    SFXSystem::AudioData loud{"a", engine::audio::AudioClip::Load("sound/sfx/ui-click.ogg"), 50, ""};
    ASSERT_TRUE(loud.clip);
    const float length = loud.clip->Length();

    LogCapture log;
    // One more effect than there are sources: the fifth is dropped with an error and does not cut
    // off one that is playing.
    for (int i = 0; i < 5; ++i)
        player.PlayEffect(loud, 0);
    EXPECT_EQ(player.workingSources.size(), 4u);
    EXPECT_NE(log.Take().find("error|SoundManager: not enough sources"), std::string::npos);
    EXPECT_FLOAT_EQ(pool[0]->Volume(), 0.5f); // and the one-shot's scale is 0.5 × the effect factor again

    // Back in the first frame in which the clip's length has passed, in the order they were handed out.
    Frames(static_cast<int>(length / 0.125f));
    // The division is cut to whole frames, so these stop at or just short of the clip's end and
    // the next frame passes it. A clip of 0.3 s would give 2 frames, 0.25 s, and the third would
    // reach 0.375 s.
    EXPECT_EQ(player.workingSources.size(), 4u);
    Frames(1);
    EXPECT_TRUE(player.workingSources.empty());
    EXPECT_EQ(player.availableSources, pool);

    // The delay is in milliseconds and is counted in frames: nothing at 125, and the effect starts
    // at 250, the first frame past 200. No source is taken while it waits.
    player.PlayEffect(loud, 200);
    EXPECT_TRUE(player.workingSources.empty());
    Frames(1);
    EXPECT_TRUE(player.workingSources.empty()); // 125 ms: not yet
    Frames(1);
    EXPECT_EQ(player.workingSources.size(), 1u);
}

TEST_F(Services, UnknownSoundIdChangesNothing) {
    auto& sounds = SFXSystem::SoundManager::Instance();
    // Starts a known track so that there is a clip that the unknown id could wrongly replace.
    sounds.ChangeBGM("main-menu", 0);
    const auto clip = sounds.SoundBehaviour->CurrentBGM()->Clip();
    LogCapture log;
    sounds.ChangeBGM("no-such-tune", 0);
    sounds.PlaySFX("no-such-effect");
    EXPECT_EQ(sounds.SoundBehaviour->CurrentBGM()->Clip(), clip);
    EXPECT_NE(log.Take().find("SoundManager: No Data found with ID no-such-effect"), std::string::npos);
}

TEST_F(Services, MusicResumesWhereItPausedAndACrossFadeSwapsTheSources) {
    auto& sounds = SFXSystem::SoundManager::Instance();
    sounds.ChangeBGM("main-menu", 0); // makes the player again if an earlier test's world took it
    auto& player = *sounds.SoundBehaviour;
    auto* first = player.CurrentBGM();
    ASSERT_TRUE(first->IsPlaying());

    sounds.PauseBGM();
    EXPECT_TRUE(first->IsPaused());
    // Lets half a second of frames run, to show that a paused source is not taken for a finished
    // one.
    Frames(4);
    sounds.ResumeBGM();
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(first->IsPaused());

    // Over three seconds the old track fades out in the first second and the new one in over two.
    sounds.ChangeBGM("music-game-1", 3);
    // During a cross-fade both sources play: the current one fades out while the next starts
    // silent. The next becomes the current one only when the whole time is over.
    auto* next = player.NextBGM();
    EXPECT_TRUE(next->IsPlaying());
    EXPECT_FLOAT_EQ(next->Volume(), 0);
    // Eight frames make the first second, which ends the old track's fade.
    Frames(8);
    EXPECT_NEAR(first->Volume(), 0, 1e-6);
    EXPECT_GT(next->Volume(), 0);
    // Brings the total to 25 frames or 3.125 s, just past the three seconds, so the swap has
    // happened and the old source has stopped.
    Frames(17);
    EXPECT_EQ(player.CurrentBGM(), next);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(next->IsPlaying());
}

TEST_F(Services, TextsAreFoundByTrimmedCaselessKeyAndRepaintOnLanguageChange) {
    auto& texts = LocalizationManager::Instance();
    texts.SetLanguage(Language::EN);
    EXPECT_EQ(texts.GetText("  LOADING-tutorials "), "Preparing the tutorial");
    // A key that isn't found comes back exactly as it was passed, spaces included; trimming is for
    // the lookup only.
    EXPECT_EQ(texts.GetText(" No Such Key"), " No Such Key");

    auto& object = engine::Object::Create("Label");
    auto& label = object.AddComponent<engine::Text>();
    auto& shadow = object.AddComponent<engine::Text>();
    {
        // One binding can drive several texts. It lives only in this block, and the end of the
        // block is what stops it from following the language.
        Localization::LocalizationObject binding(std::vector<engine::Text*>{&label, &shadow}, "level-3");
        binding.SetPrefix("[");
        binding.SetSuffix("]");
        // The prefix and suffix are set after the binding was made, so the label is repainted by
        // hand here. The language change below repaints by itself.
        binding.Refresh();
        EXPECT_EQ(label.GetText(), "[Level 3]");
        texts.SetLanguage(Language::FA);
        EXPECT_EQ(shadow.GetText(), "[سطح ۳]");
    }
    texts.SetLanguage(Language::EN); // the binding is gone: nothing repaints
    EXPECT_EQ(label.GetText(), "[سطح ۳]");

    // The constructor paints the label at once, with no Refresh, and fills the items from its list
    // of arguments.
    Localization::LocalizationObject formatted(&label, "{0}/{1}", {"3", "7"});
    EXPECT_EQ(label.GetText(), "3/7");
    Localization::LocalizationObject mismatched(&label, "{0}/{2}", {"3", "7"});
    EXPECT_EQ(label.GetText(), "{0}/{2}"); // shown unformatted
}

TEST_F(Services, AMirroredRowChangesSidesInPersianAndBack) {
    auto& texts = LocalizationManager::Instance();
    texts.SetLanguage(Language::EN);
    auto& row = engine::Object::Create("Row");
    row.AddComponent<engine::RectTransform>();
    auto& name = engine::Object::Create("Name", &row);
    auto& rect = name.AddComponent<engine::RectTransform>();
    // Lopsided on purpose: anchors, pivot and offset that were symmetric would look the same after
    // mirroring and prove nothing.
    rect.anchorMin = {0, 0.5f}, rect.anchorMax = {0.25f, 0.5f}, rect.pivot = {0.2f, 0.5f},
    rect.anchoredPosition = {40, 3};
    auto& label = name.AddComponent<engine::Text>();
    label.SetAlignment(engine::HorizontalAlign::Left, engine::VerticalAlign::Middle);
    // A centred text has no side to change, so it must stay centred in both languages.
    auto& score = engine::Object::Create("Score", &row).AddComponent<engine::Text>();
    score.SetAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Middle);
    auto& bar = engine::Object::Create("Bar", &row).AddComponent<engine::Slider>();
    row.AddComponent<Localization::LocalizationMirror>();
    // A row that a layout places turns the layout round and leaves the places to it.
    auto& laid = engine::Object::Create("Laid");
    laid.AddComponent<engine::RectTransform>();
    auto& layout = laid.AddComponent<engine::RowLayout>();
    layout.childAlignment = engine::Alignment::UpperLeft;
    layout.padding = {4, 9, 0, 0};
    auto& placed = engine::Object::Create("Placed", &laid).AddComponent<engine::RectTransform>();
    laid.AddComponent<Localization::LocalizationMirror>();
    // Lets the components start and the layout place its child before the position is recorded.
    Frames(1);
    const glm::vec2 laidOut = placed.anchoredPosition;
    // Run once before and once after the trip through Persian, so that a value which doesn't come
    // back exactly is caught.
    const auto english = [&](const char* when) {
        EXPECT_EQ(rect.anchorMin, glm::vec2(0, 0.5f)) << when;
        EXPECT_EQ(rect.anchorMax, glm::vec2(0.25f, 0.5f)) << when;
        EXPECT_FLOAT_EQ(rect.pivot.x, 0.2f) << when;
        EXPECT_EQ(rect.anchoredPosition, glm::vec2(40, 3)) << when;
        EXPECT_EQ(label.Style().horizontal, engine::HorizontalAlign::Left) << when;
        EXPECT_EQ(bar.GetDirection(), engine::Slider::Direction::LeftToRight) << when;
        EXPECT_FALSE(layout.reverseArrangement) << when;
        EXPECT_EQ(layout.childAlignment, engine::Alignment::UpperLeft) << when;
        EXPECT_EQ(layout.padding.left, 4) << when;
    };
    english("started in English");
    texts.SetLanguage(Language::FA);
    // The anchors are mirrored and also trade places, so that the minimum stays below the maximum:
    // 1 - 0.25 = 0.75 and 1 - 0 = 1. The pivot becomes 1 - 0.2 = 0.8 and the offset changes its
    // sign; y is left alone.
    EXPECT_EQ(rect.anchorMin, glm::vec2(0.75f, 0.5f));
    EXPECT_EQ(rect.anchorMax, glm::vec2(1, 0.5f));
    EXPECT_FLOAT_EQ(rect.pivot.x, 0.8f);
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(-40, 3));
    EXPECT_EQ(label.Style().horizontal, engine::HorizontalAlign::Right);
    EXPECT_EQ(score.Style().horizontal, engine::HorizontalAlign::Center);
    EXPECT_EQ(bar.GetDirection(), engine::Slider::Direction::RightToLeft);
    EXPECT_TRUE(layout.reverseArrangement);
    EXPECT_EQ(layout.childAlignment, engine::Alignment::UpperRight);
    // The left and right padding swap: 4 and 9 become 9 and 4.
    EXPECT_EQ(layout.padding.left, 9);
    EXPECT_EQ(layout.padding.right, 4);
    EXPECT_EQ(placed.anchoredPosition, laidOut) << "the layout's to move";
    texts.SetLanguage(Language::FA); // the same language again flips nothing
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(-40, 3));
    texts.SetLanguage(Language::EN);
    english("back in English");
}

namespace {
// Counts its open and close callbacks, which shows whether a call got through. The stacks flag
// lets one class play both an ordinary panel and one that may open over the others.
struct TestPanel : engine::Named<"TestPanel", PanelSystem::Panel> {
    int opened = 0, closed = 0;
    bool stacks = false;
    bool CanBeOpenedOnTopOfOtherPanels() const override { return stacks; }
    void OnOpen() override { ++opened; }
    void OnClose() override { ++closed; }
};
// Never created in the test. It is there to be asked for by type while only panels of its base
// class exist.
struct OtherPanel : TestPanel {};
} // namespace

// Open does nothing for a panel that is already open, or for an ordinary one when two are open. A
// panel that may stack passes that limit, which is why d joins the list after c was refused.
TEST_F(Services, AtMostTwoOrdinaryPanelsOpen) {
    auto make = [](const char* name) -> TestPanel& { return engine::Object::Create(name).AddComponent<TestPanel>(); };
    auto &a = make("a"), &b = make("b"), &c = make("c"), &d = make("d");
    d.stacks = true;
    a.Open();
    a.Open();
    b.Open();
    c.Open();
    d.Open();
    EXPECT_EQ(a.opened, 1);
    EXPECT_EQ(c.opened, 0);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(PanelSystem::Panel::OpenPanel, (std::vector<PanelSystem::Panel*>{&a, &b, &d}));

    b.Close();
    // Closing is not guarded as opening is: OnClose runs again on a closed panel, hence the count
    // of 2.
    b.Close();
    EXPECT_EQ(b.closed, 2);
    // Destroying an open panel has to take it off the static OpenPanel list too. Otherwise dead
    // entries would fill the limit and c could not open.
    engine::Object::DestroyImmediate(&d.GetObject());
    engine::Object::DestroyImmediate(&a.GetObject());
    c.Open();
    EXPECT_TRUE(c.IsOpen());
    // The lookup is by type among living panels, open or not: it finds b, which is closed,
    // although c is the open one. A panel of the base class doesn't answer for a derived type.
    EXPECT_EQ(PanelSystem::Panel::GetPanel<TestPanel>(), &b);
    EXPECT_EQ(PanelSystem::Panel::GetPanel<OtherPanel>(), nullptr);
}

TEST_F(Services, TheDialogueBoxKeepsItsHiddenPlaceWhenSetUpAgainWhileShownOrSlidingOut) {
    // The box outlives scenes and each splash sets it up again, maybe while it is shown or still sliding out.
    auto& root = engine::Object::Create("Dialogue");
    auto& handler = engine::Object::Create("Handler", &root);
    auto& panel = engine::Object::Create("Box", &handler);
    auto& shown = engine::Object::Create("End", &root);
    // The box learns its hidden place from where the panel stands at its first setup, so the
    // position must be set before the frame that starts it.
    const glm::vec2 hidden{0, -10};
    panel.transform.SetPosition(hidden);
    auto& box = root.AddComponent<DialogueBoxSystem::DialogueBoxController>();
    box.PanelHandler = handler.GetHandle();
    box.panel = panel.GetHandle();
    box.endPos = shown.GetHandle();
    Frames(1); // its start sets it up
    ASSERT_EQ(box.startPos, hidden);
    for (const bool sliding : {false, true}) {
        SCOPED_TRACE(sliding ? "sliding out" : "shown");
        // The slide takes 0.2 s and four frames make 0.5 s, so the box has fully arrived.
        box.Show(false, 0.2f);
        Frames(4);
        if (sliding) {
            box.Hide();
            Frames(1); // a third of the way out
        }
        box.Setup();
        // The panel stands at its shown place or part of the way out when Setup runs. Taking that
        // as the hidden place would leave later dialogues sliding out only partly.
        EXPECT_EQ(box.startPos, hidden);
        EXPECT_FALSE(box.isShowing);
        EXPECT_FALSE(handler.ActiveSelf());

        // The next dialogue comes in and goes out the whole way.
        box.Show(false, 0.2f);
        Frames(4);
        // The shown place is that of the End object, which was left at the origin.
        EXPECT_EQ(panel.transform.Position(), glm::vec2(0, 0));
        box.Hide();
        Frames(4);
        EXPECT_EQ(panel.transform.Position(), hidden);
    }
}

TEST_F(Services, LevelCurveAndTimeTexts) {
    // Each level's starting XP must convert back to that same level; an error of one point
    // downwards at a boundary would give the level below.
    for (std::uint32_t level = 0; level <= 1000; ++level)
        ASSERT_EQ(Utility::ConvertXpToLevel(Utility::ConvertLevelToXp(level)), level);
    EXPECT_EQ(Utility::ConvertLevelToXp(4), 200u);
    // XP between two levels counts as the lower one: level 3 starts at exactly 120, so 119 is
    // still level 2.
    EXPECT_EQ(Utility::ConvertXpToLevel(119), 2u);
    EXPECT_EQ(Utility::ConvertXpToLevel(120), 3u);

    namespace T = Scripts::Utilities::UnixTimeStamp;
    LocalizationManager::Instance().SetLanguage(Language::EN);
    // 3725 is 3600 + 2 × 60 + 5. The days field appears only from a full day on, and a negative
    // time reads as zero.
    EXPECT_EQ(T::SecondToStringDate(3725), "01:02:05");
    EXPECT_EQ(T::SecondToStringDate(86400), "01:00:00:00");
    EXPECT_EQ(T::SecondToStringDate(-4), "00:00:00");
    LocalizationManager::Instance().SetLanguage(Language::FA);
    // Persian reverses the fields of this text. The two formats below keep their order, although
    // the language is still Persian when they are called.
    EXPECT_EQ(T::SecondToStringDate(3725), "05:02:01");
    EXPECT_EQ(T::MatchTimeFormat(61), "01:01");
    EXPECT_EQ(T::MatchTimeFormat(600), "10:00");
    EXPECT_EQ(T::UnixTimeStampToTime(3723), "01:02:03");
}

TEST_F(Services, TicksReachSubscribersOnTheMainThreadAndCatchUp) {
    int seconds = 0;
    auto id = TimeManager::Instance().OnSecondPassed.Subscribe([&] { ++seconds; });
    engine::Dispatcher::Main().Clear(); // whatever the real timer posted meanwhile
    // Posting only queues the tick, so the count stays 0 until the dispatcher is drained. Two
    // ticks that waited together are both delivered, not merged into one.
    TimeManager::PostTick();
    TimeManager::PostTick();
    EXPECT_EQ(seconds, 0);
    engine::Dispatcher::Main().Drain();
    EXPECT_EQ(seconds, 2);
    // The time manager is not reset by the fixture, and the callback holds a reference to a local
    // variable, so it has to be removed before the test returns.
    TimeManager::Instance().OnSecondPassed.Unsubscribe(id);
}

TEST_F(Services, BuildDataLoads) {
    const auto& global = GlobalData::Instance();
    EXPECT_GT(global.Version(), 0u);
    EXPECT_EQ(global.OppositeTeam(), Team::Opponent);
    EXPECT_FALSE(global.BuildConfig.IsDebug); // as shipped: no developer keys
}

TEST_F(Services, EachStoreAdapterNamesItselfAndOpensTheAppsDetailsLink) {
    const struct {
        MarketSystem::Market::Adapter kind;
        const char* name;
        bool logsEntry;
    } cases[] = {
        {MarketSystem::Market::Adapter::CafeBazaar, "Bazaar", true},
        {MarketSystem::Market::Adapter::Myket, "Myket", false},
    };
    engine::device::SetUrlOpener("true"); // an opener that takes the link and does nothing
    // Both adapters build the same link from the package name. They differ in the name they give
    // and in whether they log the two calls, so the log is checked for presence or absence by
    // logsEntry.
    for (const auto& c : cases) {
        MarketSystem::Market market{c.kind, "com.zelkora.game"};
        EXPECT_EQ(market.MarketName(), c.name);
        EXPECT_EQ(market.StoreLink(), "market://details?id=com.zelkora.game");
        LogCapture log;
        market.OpenMarketPanel();
        market.GiveReview();
        const std::string lines = log.Take();
        EXPECT_EQ(lines.find("OnOpenMarketPanel function entered") != std::string::npos, c.logsEntry) << c.name;
        EXPECT_EQ(lines.find("Give review function entered") != std::string::npos, c.logsEntry) << c.name;
        EXPECT_EQ(lines.find("could not be opened"), std::string::npos) << lines;
    }
    // The fixture doesn't restore the opener, so the test does it itself for those that follow.
    engine::device::SetUrlOpener("xdg-open");
}

TEST(IconImageFile, AnIconIdIsReadFromItsOwnFieldAndAWrongOneIsReported) {
    // The object file names its components by type, so the type has to be registered before the
    // file is read.
    engine::ComponentRegistry::Register<IconSystem::IconImage>();
    std::vector<std::string> errors;
    auto* o = engine::ObjectFiles::Instantiate(
        "icon.json", nlohmann::json::parse(R"({"components": [{"type": "IconImage", "icon": "Lock"}]})"), nullptr,
        &errors);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(errors.empty());
    // In the file "type" names the component and "icon" fills the member called type, so the two
    // must not be mixed up.
    EXPECT_EQ(o->GetComponent<IconSystem::IconImage>()->type, IconSystem::IconID::Lock);
    engine::ObjectFiles::Instantiate(
        "icon.json", nlohmann::json::parse(R"({"components": [{"type": "IconImage", "icon": "Nothing"}]})"), nullptr,
        &errors);
    // The list was empty after the good file, so the single entry belongs to the bad icon name. It
    // names the component and the field.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("IconImage.icon: names no icon id"), std::string::npos);
    // This test doesn't use the fixture, so it clears the objects it made itself.
    engine::Runtime::Main().Reset();
}

TEST_F(Services, AuthoringKeysKeepEveryLanguageInStep) {
    auto& texts = LocalizationManager::Instance();
    texts.SetLanguage(Language::FA);
    // Makes sure that the entry erased next is the English table, since it is picked by its index.
    ASSERT_EQ(texts.data[1].language, Language::EN);
    texts.data.erase(texts.data.begin() + 1); // a language without a table
    texts.AddKey("fresh-key");
    // Goes into the key list alone, past AddKey, so no language has an entry for it until
    // CheckForNewKeys compares the list with the tables. That call also makes the missing table
    // again.
    texts.keys.push_back("listed-only");
    texts.CheckForNewKeys();
    ASSERT_EQ(texts.data.size(), 2u);
    for (auto& lang : texts.data) {
        auto count = [&](const std::string& key) {
            return std::count_if(lang.data.begin(), lang.data.end(), [&](auto& e) { return e.key == key; });
        };
        // Exactly one: the check must not add a second entry where AddKey had already made one.
        EXPECT_EQ(count("fresh-key"), 1);
        EXPECT_EQ(count("listed-only"), 1);
        EXPECT_EQ(count("ok"), 1); // the new table has every key, empty
    }
    texts.RemoveKey("fresh-key");
    EXPECT_EQ(std::count(texts.keys.begin(), texts.keys.end(), "fresh-key"), 0);
    for (auto& lang : texts.data)
        EXPECT_TRUE(std::none_of(lang.data.begin(), lang.data.end(), [](auto& e) { return e.key == "fresh-key"; }));
    // An entry without a text differs from an unknown key, which would come back as the key
    // itself.
    EXPECT_EQ(texts.GetText("listed-only"), ""); // found, and empty
}

// Uses a manager of its own, filled by hand, so each lookup fails for a known reason: no entry, an
// entry without an asset, or a country under another spelling.
TEST_F(Services, AnIconThatCantBeFoundIsReportedAndItsCallbackNeverRuns) {
    IconSystem::IconManager icons;
    icons.datas = {{IconSystem::IconID::Lock, ""}};
    icons.countryDatas.emplace_back("Iran", nullptr);
    int called = 0;
    auto count = [&](const engine::Sprite*) { ++called; };
    struct Case {
        std::function<void()> ask;
        const char* line;
    } cases[] = {
        {[&] { icons.GetIcon(IconSystem::IconID::Setting, count); }, "No Icon Data found type of Setting ID Setting"},
        {[&] { icons.GetIcon(IconSystem::IconID::Lock, count); },
         "Icon Data type of Lock ID Lock has no assetreference"},
        {[&] { icons.GetIcon(static_cast<ServerConnection::BundleTypes>(9), count); },
         "No Reward Icon Data found type of XP"},
        {[&] { icons.GetIcon(static_cast<ServerConnection::BundleTypes>(77), count); },
         "No Reward Icon Data found type of 77"},
        {[&] { icons.GetLevelIcon(12, count); }, "No Unit Level Icon Data found type of 12"},
        {[&] { icons.GetUpgradeLevelIcon(3, count); }, "No Unit Level Icon Data found type of 3"},
        {[&] { icons.GetShopIcon("Gems", count); }, "No Shop Icon Data found type of Gems ID Gems"},
        {[&] { icons.GetCountryFlag("iran"); }, "No Country Icon Data found type of iran. Defaulting to Iran"},
    };
    for (auto& c : cases) {
        // A new capture for each case, so a line logged by an earlier request can't satisfy a
        // later one.
        LogCapture log;
        c.ask();
        EXPECT_NE(log.Take().find(c.line), std::string::npos) << c.line;
    }
    // Checked after all the requests, so a callback run with a null sprite by one of them would
    // show here as well.
    EXPECT_EQ(called, 0);
}
