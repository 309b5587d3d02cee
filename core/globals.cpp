// The toolkit's shared globals and the return to program-start state.
#include "core/globals.h"
#include "core/dispatch.h"
#include "core/window.h"
#include "core/objects.h"
#include "core/forms.h"

namespace {
// Program-start values, shared by the definitions and the reset so they cannot drift apart.
constexpr int16_t START_COLOUR_DEPTH = 32;
}  // namespace

ObjectHandle FocusHandle = 0;
ObjectHandle ActiveForm = 0;
int16_t RepaintPending = 0;
int16_t ScreenWidth = 0;
int16_t ScreenHeight = 0;
int16_t TitleHeight = DEFAULT_TITLE_HEIGHT;
int16_t ColourDepth = START_COLOUR_DEPTH;

ColourValue ColourFace = 0;
ColourValue ColourHighlight = 0;
ColourValue ColourShadow = 0;
ColourValue ColourActiveTitle = 0;
ColourValue ColourFieldFace = 0;
ColourValue ColourGlyph = 0;

void CoreReset() {
    CreateObjectTables();
    FocusHandle = 0;
    ActiveForm = 0;
    RepaintPending = 0;
    ScreenWidth = 0;
    ScreenHeight = 0;
    TitleHeight = DEFAULT_TITLE_HEIGHT;
    ColourDepth = START_COLOUR_DEPTH;
    ColourFace = 0;
    ColourHighlight = 0;
    ColourShadow = 0;
    ColourActiveTitle = 0;
    ColourFieldFace = 0;
    ColourGlyph = 0;
    DispatchReset();
    WindowReset();
}
