#pragma once
// The state of the modifier keys and mouse buttons at the time of a mouse event, handed with
// every mouse operation of a view: the control key, the three buttons, the shift key and the two
// extra buttons.

namespace marqo {

struct MouseModifiers {
    bool control = false;
    bool left = false;
    bool middle = false;
    bool right = false;
    bool shift = false;
    bool x1 = false;
    bool x2 = false;
};

}  // namespace marqo
