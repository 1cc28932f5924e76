#include "analysis/GridKey.h"

#include <cstring>
#include <string_view>

#include "analysis/SlotAnalysis.h"

namespace dp {

namespace {

// FNV-1a, 64 bits.
class Hash {
  public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            m_value ^= static_cast<unsigned char>(c);
            m_value *= 0x100000001b3ULL;
        }
        // The length ends the field, so "12"+"3" and "1"+"23" differ.
        AddNumber(bytes.size());
    }
    template <class T>
    void AddNumber(T n) {
        char bytes[sizeof n];
        std::memcpy(bytes, &n, sizeof n);
        for (const char c : bytes) {
            m_value ^= static_cast<unsigned char>(c);
            m_value *= 0x100000001b3ULL;
        }
    }
    uint64_t Value() const { return m_value; }

  private:
    uint64_t m_value = 0xcbf29ce484222325ULL;
};

}  // namespace

GridKey GridKeyOf(const std::vector<AnalysisRow>& rows, const AnalysisOptions& options) {
    GridKey key;
    // A sum of the rows' hashes: the same rows in another order give the same key.
    for (const AnalysisRow& row : rows) {
        Hash h;
        h.AddNumber(row.press);
        h.Add(row.itemId);
        h.AddNumber(row.payments);
        h.AddNumber(ToSerialSeconds(row.delisting));
        key.rows += h.Value();
    }
    key.rows += rows.size();
    Hash settings;
    settings.AddNumber(options.countOnce ? 1 : 0);
    for (const double p : options.profile)
        settings.AddNumber(p);
    key.settings = settings.Value();
    return key;
}

}  // namespace dp
