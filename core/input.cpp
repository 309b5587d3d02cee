// Input polling and event posting: one snapshot per pass, turned into event flags.
#include "core/objects.h"
#include "core/globals.h"
#include "core/input.h"
#include "mouse/mouse.h"
#include "pointer/pointer.h"
#include "platform/platform.h"

// ---- Helpers ------------------------------------------------------------------------------

namespace {

constexpr int16_t EVENT_SET = -1;
constexpr int16_t BUTTONS_LEFT = 1;   // left alone: other values are combinations or the middle button
constexpr int16_t BUTTONS_RIGHT = 2;  // right alone

void RaiseEvent(ObjectHandle handle, int16_t flag) { SetProp(handle, flag, EVENT_SET); }

// At most one of press, hold and release holds, and they are tested in this order.
void PostKeyEvents(ObjectHandle& eventTarget, int16_t inputScan, int16_t lastScan, std::string& keyText) {
    if (inputScan != lastScan && inputScan <= KEY_SCAN_LAST_DOWN) {
        eventTarget = FocusHandle;
        // Keys typed since the last pass are all taken; only the last one counts.
        std::string kept;
        for (int i = 0; i < KEY_READS_ON_PRESS; ++i) {
            std::string text = ReadKey();
            if (!text.empty()) kept = text;
        }
        keyText = kept;
        RaiseEvent(FocusHandle, PR_EVKEYDOWN);
    } else if (inputScan == lastScan && inputScan >= 1 && inputScan <= KEY_SCAN_LAST_DOWN) {
        eventTarget = FocusHandle;
        // The keyboard's own repeat fills the buffer while a key is held: drain one per pass.
        ReadKey();
        RaiseEvent(FocusHandle, PR_EVKEYHELD);
    } else if (inputScan > KEY_SCAN_LAST_DOWN && inputScan != lastScan) {
        eventTarget = FocusHandle;
        ReadKey();
        RaiseEvent(FocusHandle, PR_EVKEYUP);
    }
}

void PostMouseEvents(ObjectHandle eventTarget, int16_t inputX, int16_t lastX, int16_t inputY, int16_t lastY,
                     int16_t buttons, int16_t last) {
    if (inputX != lastX || inputY != lastY) RaiseEvent(eventTarget, PR_EVMOUSEMOVE);
    if (buttons == BUTTONS_LEFT && last == BUTTONS_LEFT) RaiseEvent(eventTarget, PR_EVLHELD);
    if (buttons == BUTTONS_LEFT && last == 0) RaiseEvent(eventTarget, PR_EVLDOWN);
    if (buttons == 0 && last == BUTTONS_LEFT) {
        RaiseEvent(eventTarget, PR_EVLUP);
        if (eventTarget == FocusHandle) RaiseEvent(eventTarget, PR_EVLCLICK);
    }
    if (buttons == BUTTONS_RIGHT && last == BUTTONS_RIGHT) RaiseEvent(eventTarget, PR_EVRHELD);
    if (buttons == BUTTONS_RIGHT && last == 0) RaiseEvent(eventTarget, PR_EVRDOWN);
    if (buttons == 0 && last == BUTTONS_RIGHT) {
        RaiseEvent(eventTarget, PR_EVRUP);
        if (eventTarget == FocusHandle) RaiseEvent(eventTarget, PR_EVRCLICK);
    }
}

}  // namespace

// ---- Operations ---------------------------------------------------------------------------

void PollInput(int16_t& inputX, int16_t& lastX, int16_t& inputY, int16_t& lastY, int16_t& inputButtons,
               int16_t& lastButtons, int16_t& inputScan, int16_t& lastScan) {
    RefreshCursor();
    lastX = inputX;
    lastY = inputY;
    lastButtons = inputButtons;
    lastScan = inputScan;
    // Each word is read once, so the rest of the pass sees one settled snapshot.
    inputX = MouseX();
    inputY = MouseY();
    inputButtons = static_cast<int16_t>(MouseButtons());
    inputScan = PortIn(PORT_KEYBOARD_DATA);
}

void PostInputEvents(ObjectHandle& eventTarget, int16_t& inputX, int16_t& lastX, int16_t& inputY,
                     int16_t& lastY, int16_t& inputButtons, int16_t& lastButtons, int16_t& inputScan,
                     int16_t& lastScan, std::string& keyText) {
    // Over no object nothing is posted and the keys wait in the buffer for a later pass.
    if (eventTarget != 0) {
        if (FocusHandle == 0) {
            // Nobody would receive the key: it is drained and lost.
            ReadKey();
        } else {
            PostKeyEvents(eventTarget, inputScan, lastScan, keyText);
        }
        PostMouseEvents(eventTarget, inputX, lastX, inputY, lastY, inputButtons, lastButtons);
    }
    if (keyText.empty()) keyText.assign(1, '\0');
}

std::string ReadKey() {
    uint8_t character = 0, scan = 0;
    if (!BiosReadKey(character, scan)) return std::string();
    if (character != 0) return std::string(1, static_cast<char>(character));
    return std::string{'\0', static_cast<char>(scan)};
}
