/*
 * Cuts one input into text, needle and replacement, then runs the text helpers with one start,
 * checking where Find lands and how Split counts.
 */
#include "FuzzInput.h"
#include "text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto p = dp::tests::Pieces(data, size, 3);
    const std::string& text = p[0];
    const std::string& needle = p[1];
    const std::string& replacement = p[2];
    // data[0] % 16 - 4 spans -4 to 11, so starts below one are tried too.
    const int start = size > 0 ? static_cast<int>(data[0] % 16) - 4 : 0;
    for (bool ignoreCase : {false, true}) {
        const int at = dp::Find(text, needle, start, ignoreCase);
        // A positive result is a 1-based position, so at - 1 is the match's byte offset.
        if (at > 0) {
            // A match never begins on the second byte of a character.
            DP_FUZZ_CHECK(dp::IsCharacterStart(text, static_cast<size_t>(at - 1)));
            DP_FUZZ_CHECK(static_cast<size_t>(at - 1) + needle.size() <= text.size());
        }
        (void)dp::Replace(text, needle, replacement, start, std::nullopt, ignoreCase);
    }
    (void)dp::Replace(text, needle, replacement, start, 1);
    // An empty needle is swapped for a comma, so Split always gets a separator.
    const auto pieces = dp::Split(text, needle.empty() ? std::string(",") : needle);
    DP_FUZZ_CHECK(pieces.size() <= text.size() + 1);
    (void)dp::Trim(text);
    (void)dp::RemoveAllSpaces(text);
    (void)dp::Mid(text, start, static_cast<int>(needle.size()));
    (void)dp::Left(text, start);
    (void)dp::Right(text, start);
    return 0;
}
