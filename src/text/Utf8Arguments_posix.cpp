/*
 * Copies argv unchanged; the pointers are taken only once every copy is in place, so none of them
 * move.
 */
#include "text/Utf8Arguments.h"

namespace dp {

Utf8Arguments::Utf8Arguments(int argc, char** argv) : m_texts(argv, argv + argc) {
    for (std::string& text : m_texts)
        m_pointers.push_back(text.data());
    m_pointers.push_back(nullptr);
}

}  // namespace dp
