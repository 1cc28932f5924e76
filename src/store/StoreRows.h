#pragma once
// What every part of the history store does with a row and a result: texts
// are kept as UTF-8 and handed to the core as GBK, and a result is reported
// only to a caller that asked for it.
#include <SQLiteCpp/Column.h>

#include <string>
#include <string_view>
#include <utility>

#include "store/CollectionStore.h"
#include "text/Cp936.h"

namespace dp {

inline std::string GbkOf(const SQLite::Column& column) {
    const char* text = column.getText("");
    return Utf8ToGbkText(std::string_view(text, static_cast<size_t>(column.getBytes())));
}

inline void SetResult(StoreResult* result, StoreResult value) {
    if (result)
        *result = std::move(value);
}

}  // namespace dp
