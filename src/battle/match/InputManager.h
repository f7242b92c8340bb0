#pragma once
// Whether touches reach the units and spells now. The match modes open and close it around commands and
// turns; a touch is also ignored while the match is not playing.
class InputManager {
public:
    bool canTouch = false;
};
