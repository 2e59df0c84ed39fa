// The key table and the names keys are shown by.
#include "keys.h"

#include <cstdio>
#include <utility>

namespace q4v {

// Keeps one binding per byte value, a null action marking a free slot, so binding a null action
// leaves the key unbound for find and for_each, whatever its help text.
bool KeyTable::bind(unsigned char key, q4v_Function action, std::string help) {
    bool replaced = table_[key].action != nullptr;
    table_[key] = KeyBinding{action, std::move(help)};
    return replaced;
}

void KeyTable::unbind(unsigned char key) { table_[key] = KeyBinding{}; }

const KeyBinding *KeyTable::find(unsigned char key) const {
    return table_[key].action ? &table_[key] : nullptr;
}

std::string key_name(unsigned char key) {
    switch (key) {
    case ' ': return "Space";
    case 27: return "Escape";
    case '\t': return "Tab";
    case '\r': return "Enter";
    case 8: return "Backspace";
    case 127: return "Delete";
    default: break;
    }
    // Other control codes and bytes from 128 up, which alone are not valid UTF-8, go on to hex:
    // 200 gives 0xC8.
    if (key > 32 && key < 127) return std::string(1, static_cast<char>(key));
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", key);
    return buf;
}

}  // namespace q4v
