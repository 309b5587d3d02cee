// Creation of forms and controls, the stacking order and the captions.
#include "core/forms.h"
#include "core/objects.h"
#include "core/globals.h"

#include <cstring>

std::string CaptionTable[OBJECT_TABLE_ENTRIES];
ObjectHandle FormList[OBJECT_TABLE_ENTRIES];

namespace {

// Creation starts from a zeroed record whatever the application left in it.
void ClearRecord(uint8_t* record, size_t sizeBytes) {
    if (record != nullptr) std::memset(record, 0, sizeBytes);
}

// The handle a registered record carries, read through the table so that a
// record the table does not know (or a stray pointer) is never dereferenced.
ObjectHandle HandleOfRecord(const uint8_t* record) {
    if (record == nullptr) return 0;
    for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
        if (ObjectTable[h].inUse != 0 && ObjectTable[h].record == record) return GetProp(h, PR_HANDLE);
    }
    return 0;
}

void PushOnFormList(ObjectHandle h) {
    for (ObjectHandle& entry : FormList) {
        if (entry == 0) {
            entry = h;
            return;
        }
    }
}

void SetGeometry(ObjectHandle h, int16_t left, int16_t top, int16_t width, int16_t height) {
    SetProp(h, PR_LEFT, left);
    SetProp(h, PR_TOP, top);
    SetProp(h, PR_WIDTH, width);
    SetProp(h, PR_HEIGHT, height);
}

void SetBevelColours(ObjectHandle h, int32_t face, int32_t light, int32_t dark) {
    SetPropLong(h, PR_FACECOLOR, face);
    SetPropLong(h, PR_LIGHTCOLOR, light);
    SetPropLong(h, PR_DARKCOLOR, dark);
}

// The desktop covers the screen and stays maximized; its restore fields hold
// the rectangle any other form fills when maximized: the screen less a pixel
// left and right and a title bar at the top and at the bottom.
void SetUpDesktop(int16_t visible) {
    constexpr ObjectHandle h = 1;
    SetProp(h, PR_TYPE, OT_FORM);
    SetProp(h, PR_VISIBLE, visible);
    SetProp(h, PR_SHOWN, visible);
    SetGeometry(h, 0, 0, ScreenWidth, ScreenHeight);
    SetProp(h, PR_RESTORELEFT, 1);
    SetProp(h, PR_RESTORETOP, TitleHeight);
    SetProp(h, PR_RESTOREWIDTH, static_cast<int16_t>(ScreenWidth - 2));
    SetProp(h, PR_RESTOREHEIGHT, static_cast<int16_t>(ScreenHeight - 2 * TitleHeight));
    SetProp(h, PR_STYLE, FS_DESKTOP);
    SetProp(h, PR_WINSTATE, WS_MAXIMIZED);
}

}  // namespace

// ---- Tables --------------------------------------------------------------------------

void CreateObjectTables() {
    for (ObjectEntry& entry : ObjectTable) entry = ObjectEntry{nullptr, 0, 0};
    for (std::string& caption : CaptionTable) caption.clear();
    for (ObjectHandle& entry : FormList) entry = 0;
}

std::string& CaptionOf(ObjectHandle handle) {
    if (handle < 0 || handle > MAX_OBJECT_HANDLE) handle = 0;
    return CaptionTable[handle];
}

// ---- Creation ----------------------------------------------------------------------------

void CreateForm(uint8_t* record, size_t sizeBytes, int16_t visible, int16_t left, int16_t top,
                int16_t width, int16_t height, const std::string& caption) {
    ClearRecord(record, sizeBytes);
    const ObjectHandle h = RegisterObject(record, sizeBytes);
    if (h == 0) return;
    PushOnFormList(h);
    if (h == 1) {
        SetUpDesktop(visible);
    } else {
        SetProp(h, PR_TYPE, OT_FORM);
        SetProp(h, PR_VISIBLE, visible);
        SetProp(h, PR_SHOWN, visible);
        SetProp(h, PR_PARENT, 1);
        SetGeometry(h, left, top, width, height);
        SetBevelColours(h, ColourFace, ColourHighlight, ColourShadow);
        SetProp(h, PR_STYLE, 0);
        SetProp(h, PR_WINSTATE, WS_NORMAL);
    }
    CaptionTable[h] = caption;
}

void CreateControl(uint8_t* record, size_t sizeBytes, const uint8_t* parentRecord, int16_t type,
                   int16_t visible, int16_t left, int16_t top, int16_t width, int16_t height,
                   const std::string& caption) {
    const ObjectHandle parent = HandleOfRecord(parentRecord);
    ClearRecord(record, sizeBytes);
    const ObjectHandle h = RegisterObject(record, sizeBytes);
    // PR_SHOWN stays 0: the parent's next layout shows the control.
    SetProp(h, PR_TYPE, type);
    SetProp(h, PR_VISIBLE, visible);
    SetProp(h, PR_PARENT, parent);
    SetGeometry(h, left, top, width, height);
    switch (type) {
    case OT_BUTTON:
    case OT_SCROLLBAR:  // raised: light edge top-left
        SetBevelColours(h, ColourFace, ColourHighlight, ColourShadow);
        break;
    case OT_TEXTBOX:
    case OT_LISTBOX:  // sunken fields; one item column, written as 32 bits so 92 reads 0
        SetBevelColours(h, ColourFieldFace, ColourShadow, ColourHighlight);
        SetPropLong(h, PR_COLUMNS, 1);
        break;
    default:  // labels, check and option boxes: sunken
        SetBevelColours(h, ColourFace, ColourShadow, ColourHighlight);
        break;
    }
    // With the table full this lands in entry 0, which no object owns.
    CaptionTable[h] = caption;
}
