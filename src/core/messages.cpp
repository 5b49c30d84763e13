/*
 * Holds the messages in one constant table, handed out whole as a span or by entry, with the id's
 * value as the index.
 */
#include "core/messages.h"

namespace quorvane {

namespace {

// Rows must follow TMessageId's order. A hex escape takes in every hex digit after it, so a letter
// a to f there needs a split literal.
constexpr TMessageMeaning Meanings[] = {
    {"Z\xE1porn\xFD argument logaritmu", "negative argument of the logarithm"},
    {"Nedefinovan\xFD tangens", "undefined tangent"},
    {"Z\xE1porn\xFD argument odmocniny", "negative argument of the square root"},
    {"Nep\xF8\xEDpustn\xFD argument arcsin", "argument of arcsin out of range"},
    {"Nep\xF8\xEDpustn\xFD argument arccos", "argument of arccos out of range"},
    {"Nep\xF8\xEDpustn\xFD argument faktori\xE1lu", "argument of the factorial not allowed"},
    {"D\xECleni nulou", "division by zero"},
    {"Chybn\xFD z\xE1pis vzorce", "malformed formula"},
};
// Checks the count only (7 + 1 = 8 rows), not the order; an enumerator added after
// MalformedFormula must replace it here.
static_assert(std::size(Meanings) == static_cast<std::size_t>(TMessageId::MalformedFormula) + 1);

}  // namespace

std::span<const TMessageMeaning> MessageMeanings() { return Meanings; }

// The id is not range-checked; the pointer stays valid for the whole run.
const TMessageMeaning* MessageOf(TMessageId id) { return &Meanings[static_cast<std::size_t>(id)]; }

}  // namespace quorvane
