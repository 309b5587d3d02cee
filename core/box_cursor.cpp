// The cursor of text and list boxes: reading it, the cursor keys both boxes
// share, keeping it in view, and storing it. Both sections build on these
// steps; nothing here calls back into either.
#include <algorithm>

#include "core/dispatch.h"

namespace {

// A place in the view past its last row (or column), or before its first,
// scrolls the view by one and stays at that edge.
void KeepInView(int shown, int& place, int& scroll) {
    if (place > shown) {
        place = shown;
        scroll++;
    }
    if (place < 1) {
        place = 1;
        scroll--;
    }
}

}  // namespace

BoxCursor DispatchReadCursor(ObjectHandle box) {
    BoxCursor c{};
    c.sr = std::max<int>(GetProp(box, PR_SCROLLROW), 0);
    c.sc = std::max<int>(GetProp(box, PR_SCROLLCOL), 0);
    c.cr = std::max<int>(GetProp(box, PR_CURSORROW), 1);
    c.cc = std::max<int>(GetProp(box, PR_CURSORCOL), 1);
    c.vr = c.cr - c.sr;
    c.vc = c.cc - c.sc;
    return c;
}

bool DispatchMoveCursor(const std::string& keyText, int rows, BoxCursor& c) {
    if (keyText == KEY_DOWN) {
        c.vr++;
    } else if (keyText == KEY_UP) {
        c.vr--;
    } else if (keyText == KEY_LEFT) {
        c.vc--;
    } else if (keyText == KEY_RIGHT) {
        c.vc++;
    } else if (keyText == KEY_HOME) {
        c.vc = 1;
        c.sc = 0;
        c.cc = 1;
    } else if (keyText == KEY_PAGE_DOWN) {
        c.sr += rows;
    } else if (keyText == KEY_PAGE_UP) {
        c.sr -= rows;
    } else {
        return false;
    }
    return true;
}

void DispatchKeepCursorInView(int rows, int cols, BoxCursor& c) {
    KeepInView(rows, c.vr, c.sr);
    KeepInView(cols, c.vc, c.sc);
    c.sr = std::max(c.sr, 0);
    c.sc = std::max(c.sc, 0);
    c.cr = std::max(c.vr + c.sr, 1);
    c.cc = std::max(c.vc + c.sc, 1);
}

void DispatchStoreCursor(ObjectHandle box, const BoxCursor& c) {
    SetProp(box, PR_SCROLLROW, static_cast<int16_t>(c.sr));
    SetProp(box, PR_SCROLLCOL, static_cast<int16_t>(c.sc));
    SetProp(box, PR_CURSORROW, static_cast<int16_t>(c.cr));
    SetProp(box, PR_CURSORCOL, static_cast<int16_t>(c.cc));
}
