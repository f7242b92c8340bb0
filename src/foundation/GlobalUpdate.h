#pragma once
// A per-frame tick for items that are not scene components, on the persistent object "Global Update".
// An item removed (or added) during a tick is skipped for the rest of that frame; removed slots are
// swept every three seconds.
#include "engine/scene/Component.h"

#include <vector>

class GlobalUpdate : public engine::Named<"GlobalUpdate"> {
public:
    class IGlobalUpdate {
    public:
        virtual ~IGlobalUpdate() = default;
        virtual void Tick(float deltaTime) = 0;
    };

    static GlobalUpdate& Instance();
    void Add(IGlobalUpdate* item) { _globalUpdates.push_back(item); }
    void Remove(IGlobalUpdate* item);
    void Setup();
    void Update() override;

private:
    std::vector<IGlobalUpdate*> _globalUpdates; // null where one was removed
    float timer = 0;
    static constexpr float timeToGC = 3;
};
