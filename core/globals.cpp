// The toolkit's shared globals and the return to program-start state.
#include "core/core.h"

ObjectHandle FocusHandle = 0;
ObjectHandle ActiveForm = 0;
int16_t RepaintPending = 0;
int16_t ScreenWidth = 0;
int16_t ScreenHeight = 0;
int16_t TitleHeight = 20;
int16_t ColourDepth = 32;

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
    TitleHeight = 20;
    ColourDepth = 32;
    ColourFace = 0;
    ColourHighlight = 0;
    ColourShadow = 0;
    ColourActiveTitle = 0;
    ColourFieldFace = 0;
    ColourGlyph = 0;
}
