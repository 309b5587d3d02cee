// The forms of the FormList in stacking order, bottom first: the entries
// before its first empty one.
#pragma once

#include <vector>

#include "core/forms.h"

inline std::vector<ObjectHandle> FormListPrefix() {
    std::vector<ObjectHandle> list;
    for (ObjectHandle f : FormList) {
        if (f == 0) break;
        list.push_back(f);
    }
    return list;
}
