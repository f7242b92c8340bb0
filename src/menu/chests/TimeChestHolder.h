#pragma once
// One slot of the chest row: the chest's closed picture and its countdown, or an empty socket. The
// countdown itself is the account state's (UserManager counts every unlocking chest down once a second);
// the slot follows its chest through the chest's two callbacks until it shows another one.
#include "engine/text/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "server/Records.h"

#include <optional>
#include <vector>

/// The account's chest with that user chest id, or null.
ServerConnection::UserChest* AccountChest(std::uint64_t id);

class TimeChestHolder : public engine::Named<"TimeChestHolder"> {
public:
    static constexpr const char* CHEST_FINSIHED_KEY = "chest-finsihed";

    engine::Handle<engine::Image> icon, emptyIcon;
    engine::Handle<engine::Text> timer;
    engine::Handle<engine::Button> clickButton;
    engine::Handle<engine::Object> timerObject;
    /// Says in the timer's frame what a tap on a locked chest does, where the countdown will run.
    engine::Handle<engine::Text> lockedText;

    /// The chest shown: the account's own record of it while the account holds it, else the copy it was
    /// painted with; null when the slot is empty.
    ServerConnection::UserChest* data();

    void Repaint(const ServerConnection::UserChest* chest);
    void Empty();
    void CheckState(const ServerConnection::UserChest& chest);
    void UnlockingState(float seconds);
    void OnRemainedTimeChanged(ServerConnection::UserChest& chest, float seconds);
    void OnRemainedTimeFinsihed(ServerConnection::UserChest& chest);
    void OnClick();
    /// The slot's chest was claimed or skipped: it leaves the account and the opening plays.
    void Open(const std::vector<ServerConnection::Reward>& rewards);

    void Awake() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Detach();
    // Kept by value and found again by id: the account's list may move its records when it grows.
    std::optional<ServerConnection::UserChest> shown;
    engine::SubscriptionId clickSub = 0;
};
