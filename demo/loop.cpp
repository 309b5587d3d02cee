// Graphics start-up, line stores, the event loop and its pass hook.
#include <string>

#include "core/objects.h"
#include "demo/demo.h"
#include "memo/memo.h"

namespace {

constexpr int16_t LIST_STORE_LINES = 25;
constexpr int16_t LIST_STORE_WIDTH = 7;
constexpr int16_t LIST_STORE_ITEMS = 22;  // "1Line" to "22Line"; lines 23 and 24 stay empty
constexpr int16_t TEXT_STORE_LINES = 200;
constexpr int16_t TEXT_STORE_WIDTH = 100;

}  // namespace

void DemoCreateLineStores() {
    const XmsHandle list = LineStoreCreate(LIST_STORE_LINES, LIST_STORE_WIDTH);
    RecordSetProp(ListBoxRecord, PR_LINESTORE, static_cast<int16_t>(list));
    // The store keeps the first seven characters: seven spaces.
    std::string blank = std::string(9, ' ') + '\r' + std::string(8, ' ') + '\r';
    LineStoreSetLine(list, 0, blank);
    for (int16_t i = 1; i <= LIST_STORE_ITEMS; ++i) {
        std::string item = std::to_string(i) + "Line";
        LineStoreSetLine(list, i, item);
    }

    const XmsHandle text = LineStoreCreate(TEXT_STORE_LINES, TEXT_STORE_WIDTH);
    RecordSetProp(TextBoxRecord, PR_LINESTORE, static_cast<int16_t>(text));
}
