// Key and button repeat: the DOS clock as seconds since midnight, and the
// one rule by which a held key or left button is taken again.
#include "core/dispatch.h"
#include "platform/platform.h"

double KeyPressTime = 0;
double KeyRepeatTime = 0;
double ButtonPressTime = 0;
double ButtonRepeatTime = 0;

namespace {

// The repeat both keys and the left button follow: a press is taken at once
// and starts the delay; a hold is taken once the delay has passed since the
// press and the clock has moved on since the last one taken. A pass with
// neither reads no clock.
bool TakeRepeating(bool pressed, bool held, double& pressTime, double& repeatTime) {
    if (!pressed) {
        if (!held) return false;
        if (!(DispatchClockSince(pressTime) > KEY_REPEAT_DELAY_SECONDS)) return false;
        if (!(DispatchClockSince(repeatTime) >= KEY_REPEAT_STEP_SECONDS)) return false;
    }
    if (pressed) pressTime = DispatchClock();
    repeatTime = DispatchClock();
    return true;
}

}  // namespace

float DispatchClock() {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    DosTimeOfDay(hours, minutes, seconds, hundredths);
    const double total = hours * 3600.0 + minutes * 60.0 + seconds + hundredths / 100.0;
    return static_cast<float>(total);
}

double DispatchClockSince(double earlier) {
    double elapsed = DispatchClock() - earlier;
    if (elapsed < 0) elapsed += SECONDS_PER_DAY;
    return elapsed;
}

bool DispatchTakeKey(ObjectHandle target) {
    return TakeRepeating(GetProp(target, PR_EVKEYDOWN) != 0, GetProp(target, PR_EVKEYHELD) != 0, KeyPressTime,
                         KeyRepeatTime);
}

bool DispatchTakeButton(ObjectHandle target) {
    return TakeRepeating(GetProp(target, PR_EVLDOWN) != 0, GetProp(target, PR_EVLHELD) != 0, ButtonPressTime,
                         ButtonRepeatTime);
}

void DispatchReset() {
    KeyPressTime = 0;
    KeyRepeatTime = 0;
    ButtonPressTime = 0;
    ButtonRepeatTime = 0;
}
