// The key table: which action a typed character runs, with its help text.
// A program's binding always wins over the toolkit's own use of a key.
#pragma once

#include <array>
#include <string>

#include "q4v.h"

namespace q4v {

struct KeyBinding {
    q4v_Function action = nullptr;
    std::string help;  // UTF-8
};

class KeyTable {
public:
    // Binds `key`; returns true when it replaced an earlier binding.
    bool bind(unsigned char key, q4v_Function action, std::string help);
    void unbind(unsigned char key);
    const KeyBinding *find(unsigned char key) const;
    bool bound(unsigned char key) const { return find(key) != nullptr; }

    template <class F>
    void for_each(F f) const {
        for (int k = 0; k < 256; ++k)
            if (table_[k].action) f(static_cast<unsigned char>(k), table_[k]);
    }

private:
    std::array<KeyBinding, 256> table_{};
};

// A readable name for a key: "g", "G", "Space", "Escape", "0x01".
std::string key_name(unsigned char key);

}  // namespace q4v
