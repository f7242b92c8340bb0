#pragma once
// A clean runtime, input and event system, a screen of a chosen size, and builders for small UI trees.
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

#include <gtest/gtest.h>

namespace engine::test {

struct UiTest : ::testing::Test {
    void SetUp() override {
        Runtime::Main().Reset();
        Time::Reset();
        Input::Reset();
        EventSystem::Reset();
        SetScreen({1280, 720});
    }
    void TearDown() override {
        Runtime::Main().Reset();
        Input::Reset();
        EventSystem::Reset();
    }

    /// With no camera the canvas stands at the world's origin, 7.2 world units high at 16:9.
    static void SetScreen(glm::ivec2 pixels) {
        Input::SetScreenSize(pixels);
        Camera::SetScreenSize(glm::vec2(pixels));
    }
    static void Frames(int n = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) {
            Runtime::Main().Frame(dt);
            Input::BeginFrame();
        }
    }

    static Object& MakeCanvas(const char* name = "Canvas", bool raycaster = true) {
        Object& o = Object::Create(name);
        o.AddComponent<Canvas>();
        if (raycaster) o.AddComponent<Raycaster>();
        return o;
    }
    /// A rect under `parent` with equal anchors, a centre pivot and an image unless `image` is false.
    static Object& MakeRect(Object& parent, const char* name, glm::vec2 position, glm::vec2 size, bool image = true,
                            glm::vec2 anchor = {0.5f, 0.5f}) {
        Object& o = Object::Create(name, &parent);
        auto& r = o.AddComponent<RectTransform>();
        r.anchorMin = r.anchorMax = anchor;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        if (image) o.AddComponent<Image>();
        return o;
    }
    /// The centre of an object's rectangle on screen.
    static glm::vec2 ScreenCentre(const Object& o) {
        glm::vec2 c[4];
        o.GetComponent<RectTransform>()->WorldCorners(c);
        return Canvas::WorldToScreen((c[0] + c[2]) / 2.0f);
    }
    /// Screen points go through the camera's float arithmetic: equal to a hundredth of a pixel.
    static void ExpectAt(glm::vec2 got, glm::vec2 want, const std::string& what = "") {
        EXPECT_NEAR(got.x, want.x, 0.01f) << what;
        EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    }
    static std::vector<std::string> HitNames(glm::vec2 screen) {
        std::vector<UIHit> hits;
        EventSystem::RaycastAll(screen, hits);
        std::vector<std::string> names;
        for (auto& h : hits)
            names.push_back(h.object->Name());
        return names;
    }
};

} // namespace engine::test
