/*
 * Checks at compile time that the table stands in ID order, and turns the entries' bit masks into
 * a set of quantities per data ID, so that a lookup is a single index.
 */
#include "QuantityCatalog.h"

namespace {

static_assert(
    [] {
        for (int i = 0; i < QuantityCatalog::Count; ++i) {
            if (int(QuantityCatalog::Entries[std::size_t(i)].id) != i)
                return false;
        }
        return true;
    }(),
    "entry(id) indexes the table by id");

// Per hub data ID, asked once a frame.
constexpr std::array<QuantitySet, 64> CarriedBy = [] {
    std::array<QuantitySet, 64> sets{};
    for (const QuantityCatalog::Entry &e : QuantityCatalog::Entries) {
        for (int id = 0; id < 64; ++id) {
            if ((e.hubIds >> id) & 1)
                sets[std::size_t(id)].insert(e.id);
        }
    }
    return sets;
}();

} // namespace

QuantitySet QuantityCatalog::carriedBy(int dataId)
{
    // As unsigned, a negative ID becomes huge, so one comparison turns away both -1 and 64.
    return unsigned(dataId) < CarriedBy.size() ? CarriedBy[std::size_t(dataId)] : QuantitySet();
}
