// The function pass: names and leading minus signs become one-byte codes.
//
// The pass scans the text again whenever the last name character a scan met
// was replaced. A rescan is one sweep here: after a scan, a name character
// that it left alone can be replaced by the next scan only if it is an S
// directly in front of a replacement of that scan. The rules of C, E and T
// read the next character, which can only have become a code since; the rule
// of the minus reads the one before, which can only have become a code; A, F
// and L never stay; S reads the 3rd and 4th characters, and a replacement of
// the 2nd brings new ones there (a replacement of the 3rd or 4th makes a code
// of it, which decides nothing). Removals in front of a character move it
// together with the characters behind it. So each rescan visits only those
// S's, in text order, on the text as it stands, and each replacement costs a
// constant: the pass is linear in the text's length.
#include <cstdint>
#include <string>
#include <vector>

#include "core/evaluator/evaluator_program.h"

namespace quorvane::evaluator {

namespace {

constexpr int32_t kNone = -1;

bool IsNameChar(char c) { return c == '-' || (c >= 'A' && c <= 'Z'); }

// The text as a doubly linked list of its characters. Removals only ever take
// the characters directly behind a replaced one, so the first character stays;
// a removed character's byte is cleared, so it is no S any more. The name
// characters not yet replaced are those that still are name characters: a
// replacement writes a code, which is none.
class TNameScan {
 public:
  explicit TNameScan(std::string& text);

  // Applies the rule of the name character at node i; returns whether it was
  // replaced. A replacement of the character behind an S makes that S a
  // candidate of the next scan.
  bool Apply(int32_t i, std::vector<int32_t>& candidates);
  // Whether no name character is left behind node i.
  bool LastName(int32_t i);
  int32_t FirstName() const { return IsNameChar(At(0)) ? 0 : NextName(0); }
  // The first name character behind node i, or none.
  int32_t NextName(int32_t i) const;
  // Whether node i still stands in the text as an S.
  bool IsS(int32_t i) const { return At(i) == 'S'; }
  // Writes the text, compacted, back into the string.
  void Compact();

 private:
  char At(int32_t i) const { return text_[static_cast<std::size_t>(i)]; }
  struct Rule RuleAt(int32_t i) const;
  // The character k places behind node i; none (0) past the end.
  char Behind(int32_t i, int k) const;
  void RemoveAfter(int32_t i, int count);

  std::string& text_;
  // The links of each character side by side: a rescan visits the text here
  // and there, and finds both in one place.
  struct Links {
    int32_t next, prev;
  };
  std::vector<Links> links_;
  // The last name character of the text, or a character behind it: it only
  // ever moves forward to the front.
  int32_t last_name_;
};

TNameScan::TNameScan(std::string& text)
    : text_(text), links_(text.size()), last_name_(static_cast<int32_t>(text.size()) - 1) {
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n; ++i) {
    links_[static_cast<std::size_t>(i)].next = i + 1 < n ? i + 1 : kNone;
    links_[static_cast<std::size_t>(i)].prev = i - 1;
  }
}

int32_t TNameScan::NextName(int32_t i) const {
  do i = links_[static_cast<std::size_t>(i)].next;
  while (i != kNone && !IsNameChar(At(i)));
  return i;
}

bool TNameScan::LastName(int32_t i) {
  // Back from the last one known over what is no name character (any more).
  // A removed character's link still leads to one before it, and what lay
  // between them was removed already, so no name character is passed over;
  // the steps go to the front only, so all of them together are linear.
  while (last_name_ != kNone && !IsNameChar(At(last_name_)))
    last_name_ = links_[static_cast<std::size_t>(last_name_)].prev;
  return last_name_ < i;
}

char TNameScan::Behind(int32_t i, int k) const {
  for (; k > 0 && i != kNone; --k) i = links_[static_cast<std::size_t>(i)].next;
  return i == kNone ? '\0' : At(i);
}

void TNameScan::RemoveAfter(int32_t i, int count) {
  for (; count > 0; --count) {
    const int32_t x = links_[static_cast<std::size_t>(i)].next;
    if (x == kNone) return;  // as many as there are
    const int32_t after = links_[static_cast<std::size_t>(x)].next;
    links_[static_cast<std::size_t>(i)].next = after;
    if (after != kNone) links_[static_cast<std::size_t>(after)].prev = i;
    text_[static_cast<std::size_t>(x)] = '\0';
  }
}

// What the rule of a name character writes and how many characters behind
// it go; no code where no rule applies.
struct Rule {
  unsigned char code = 0;
  int remove = 0;
};

// A: the 4th character decides.
Rule RuleOfA(char fourth) {
  switch (fourth) {
    case 'C':
      return {kArcCos, 5};
    case 'S':
      return {kArcSin, 5};
    case 'T':
      return {kArcTan, 5};
    default:
      return {kAbs, 2};
  }
}

// S: the 3rd character, and for SQR the 4th.
Rule RuleOfS(char third, char fourth) {
  if (third == 'N') return {kSine, 2};
  if (third != 'R') return {};
  return fourth == 'T' ? Rule{kSqrt, 3} : Rule{kSquare, 2};
}

Rule TNameScan::RuleAt(int32_t i) const {
  const int32_t before = links_[static_cast<std::size_t>(i)].prev;
  switch (At(i)) {
    case '-':
      return before == kNone || At(before) == '(' ? Rule{kUnaryMinus, 0} : Rule{};
    case 'A':
      return RuleOfA(Behind(i, 3));
    case 'C':
      return Behind(i, 1) == 'O' ? Rule{kCosine, 2} : Rule{};
    case 'E':
      return Behind(i, 1) == 'X' ? Rule{kExp, 2} : Rule{};
    case 'F':
      return {kFactorial, 1};
    case 'L':
      return {kLn, 1};
    case 'S':
      return RuleOfS(Behind(i, 2), Behind(i, 3));
    case 'T':
      return Behind(i, 1) == 'A' ? Rule{kTangent, 2} : Rule{};
    default:
      return {};
  }
}

bool TNameScan::Apply(int32_t i, std::vector<int32_t>& candidates) {
  const Rule rule = RuleAt(i);
  if (rule.code == 0) return false;
  text_[static_cast<std::size_t>(i)] = static_cast<char>(rule.code);
  RemoveAfter(i, rule.remove);
  const int32_t before = links_[static_cast<std::size_t>(i)].prev;
  if (before != kNone && IsS(before)) candidates.push_back(before);
  return true;
}

void TNameScan::Compact() {
  std::size_t w = 0;
  for (int32_t i = 0; i != kNone; i = links_[static_cast<std::size_t>(i)].next) text_[w++] = At(i);
  text_.resize(w);
}

}  // namespace

void CodeNames(std::string& text) {
  if (text.empty()) return;
  TNameScan scan(text);
  std::vector<int32_t> candidates, next_candidates;
  // The first scan meets every name character. A scan ends with its flag
  // set when the last name character it met was replaced: the last
  // replacement then has no name character left behind it, since nothing is
  // removed after it.
  bool again = false;
  for (int32_t i = scan.FirstName(); i != kNone;) {
    const bool replaced = scan.Apply(i, candidates);
    const int32_t next = scan.NextName(i);
    if (replaced) again = next == kNone;
    i = next;
  }
  while (again) {
    again = false;
    next_candidates.clear();
    for (const int32_t i : candidates) {
      if (!scan.IsS(i)) continue;  // removed, or replaced, since
      if (scan.Apply(i, next_candidates)) again = scan.LastName(i);
    }
    candidates.swap(next_candidates);
  }
  scan.Compact();
}

}  // namespace quorvane::evaluator
