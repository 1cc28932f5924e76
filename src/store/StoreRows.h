#pragma once
// What every part of the history store does with a row and a result: texts
// are kept as UTF-8, as the core holds them, and a result is reported only to
// a caller that asked for it.
#include <SQLiteCpp/Column.h>

#include <string>
#include <string_view>
#include <utility>

#include "store/CollectionStore.h"

namespace dp {

inline std::string TextOf(const SQLite::Column& column) {
    const char* text = column.getText("");
    return std::string(text, static_cast<size_t>(column.getBytes()));
}

inline void SetResult(StoreResult* result, StoreResult value) {
    if (result)
        *result = std::move(value);
}

}  // namespace dp
