// Recording a formula: the preparation and the reduction of the text, run
// once on register numbers. Each character carries the register of its slot;
// where the reduction would compute a value it appends an operation and the
// character receives the operation's result register; a copy of a slot is a
// copy of its register number.
//
// The reduction works on a linked list of the characters, so a replacement
// costs a constant whatever stands behind it. The passes walk a second list
// through the parentheses and the operator characters only: after its passes
// a group holds none of the operators any more (every operator inside it is
// applied, and nothing enters a group), so each operator is walked over by a
// bounded number of passes before it goes, and the blanks, letters and
// markers that a group leaves to the one around it are never walked over
// again. The first ")" is found by a cursor over the characters in text
// order, since no ")" is ever made. The recording is linear in the text's
// length.
//
// The working text lives only while the text is recorded, and it is most of
// the memory then: a character costs one number that is its register or its
// byte, one number of the walked list's runs and three bits (see Link). It is
// made from the coded text, which goes once it is made; the operations are
// written in a few bytes each into a list that grows by blocks, and become
// the replay's list and registers once the working text is gone. A number is
// held as a code in its register number until then (see NumberCode), and
// the program takes its copy of the formula's text last.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <new>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checked.h"
#include "core/evaluator/evaluator_program.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/portable.h"

namespace quorvane::evaluator {

namespace {

constexpr int32_t kNone = -1;
constexpr char kMarker = 'h';
// What a removed character's byte becomes: no ")", so the cursor passes it.
constexpr char kRemoved = '\0';

// The characters the passes look at, with the pass that applies each.
enum Pass : uint8_t { kNotOperator, kPowerPass, kFunctionPass, kProductPass, kSumPass };

Pass PassOf(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= kSine && u <= kFactorial) return kFunctionPass;
  switch (c) {
    case '^':
      return kPowerPass;
    case '*':
    case '/':
      return kProductPass;
    case '+':
    case '-':
      return kSumPass;
    default:
      return kNotOperator;
  }
}

bool IsWalked(char c) { return c == '(' || c == ')' || PassOf(c) != kNotOperator; }

bool IsOperandChar(char c) {
  switch (c) {
    case '.':
    case 'C':
    case 'J':
    case 'N':
    case 'P':
    case 'R':
    case 'S':
    case 'T':
    case 'X':
    case 'Y':
    case 'Z':
      return true;
    default:
      return c >= '0' && c <= '9';
  }
}

// The register of a variable letter, of P, or none.
uint32_t LetterRegister(char c) {
  constexpr std::string_view kVariables = "XYZTJRSCN";
  if (c == 'P') return kRegPi;
  const std::size_t i = kVariables.find(c);
  return i == std::string_view::npos ? kRegInitial : kRegVariables + static_cast<uint32_t>(i);
}

// What of a number run gives its value: its longest prefix of digits with at
// most one point ("2X" is 2, "1.2.3" is 1.2).
std::string_view Numeral(std::string_view run) {
  std::size_t end = 0;
  bool point = false;
  for (; end < run.size(); ++end) {
    const char c = run[end];
    if (c == '.' && !point)
      point = true;
    else if (c < '0' || c > '9')
      break;
  }
  return run.substr(0, end);
}

// A number of the text whose value is m / 10^k, m a whole number below 2^25
// and k at most 22, as most numbers a formula is written with are, is
// referred to by the code m * 32 + k while the text is recorded, and its
// value is held only once the working text is gone. The quotient of two
// Doubles that hold m and 10^k exactly is worked out the same way every time.
constexpr uint32_t kNumberDigitsLimit = uint32_t{1} << 25;
constexpr uint32_t kNumberPlacesLimit = 23;

double NumberOfCode(uint32_t code) {
  static constexpr double kPowersOfTen[kNumberPlacesLimit] = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return static_cast<double>(code >> 5) / kPowersOfTen[code & 31];
}

// The code of a numeral whose value is m / 10^k as above, or false.
bool NumberCode(std::string_view numeral, double value, uint32_t& code) {
  uint32_t digits = 0, places = 0;
  bool point = false;
  for (const char c : numeral) {
    if (c == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + static_cast<uint32_t>(c - '0');
    places += point ? 1 : 0;
    if (digits >= kNumberDigitsLimit || places >= kNumberPlacesLimit) return false;
  }
  code = digits << 5 | places;
  // The numeral's own reading decides; the code stands for it only where the
  // quotient gives the same bits.
  return BitCast<uint64_t>(NumberOfCode(code)) == BitCast<uint64_t>(value);
}

// Empties a container and gives its memory back (an assignment of {} keeps
// the memory).
template <class Container>
void Free(Container& c) {
  Container().swap(c);
}

}  // namespace

class TRecorder {
 public:
  explicit TRecorder(TFormulaProgram& program) : p_(program) {}

  // Prepares the coded text (wrapped, upper-cased, names coded), which it
  // takes over, and records its reduction.
  void Run(std::string&& coded);

 private:
  std::size_t U(int32_t i) const { return static_cast<std::size_t>(i); }
  // The operands as markers: the working text made from the coded text.
  void EncodeOperands(const std::string& coded);
  void AddMarker(uint32_t reg) { AddNode(reg, true); }
  void AddChar(char c) { AddNode(static_cast<unsigned char>(c), false); }
  void AddNode(uint32_t slot, bool marker);
  void Link();
  // A character of the working text, and the register of its slot.
  char Char(int32_t x) const {
    if (removed_[U(x)]) return kRemoved;
    return marker_[U(x)] ? kMarker : static_cast<char>(slot_[U(x)]);
  }
  uint32_t Reg(int32_t x) const { return marker_[U(x)] ? slot_[U(x)] : kRegInitial; }
  // The text's links and the walked list's (see Link).
  int32_t Next(int32_t x) const;
  int32_t Prev(int32_t x) const;
  int32_t WalkNext(int32_t x) const;
  int32_t WalkPrev(int32_t x) const;
  bool Walked(int32_t x) const { return walked_[U(x)]; }
  // The reference to the value of kind(a, b): its register, or for a part of
  // the text without R and S its value, worked out now (see Fold).
  uint32_t Emit(uint8_t kind, uint32_t a, uint32_t b = kRegInitial);
  uint32_t Fold(uint8_t kind, uint32_t a, uint32_t b);
  uint32_t Fail(uint32_t what, uint32_t is_fault);
  uint32_t AddConstant(double v);
  // Whether ref is known when recording, and its value.
  bool IsConstant(uint32_t ref) const {
    return (ref & kResult) == 0 && ref != kRegR && ref != kRegS;
  }
  double ConstantValue(uint32_t ref) const;
  // Turns the references to results into the results' registers.
  void Finish();
  // Marks the operations that depend on R alone (kOnlyR) and those that
  // depend on S alone (kOnlyS).
  void MarkOnlyROrS();

  void Reduce();
  int32_t FirstClose();
  void ReduceGroup();
  // Applies the pass to each of its operators in the group, from the left;
  // apply(q, right) replaces around the operator q and returns the marker.
  template <class Apply>
  void Walk(Pass pass, Apply apply);
  void BinaryPass(Pass pass);
  void FunctionPass();
  void UnaryMinus();

  // Replaces node a and the count characters behind it (as many as there
  // are) by a marker whose slot is reg. When the group's ")" goes, a takes
  // its place as the group's end, in the walked list after hint if a is not
  // there yet.
  void Replace(int32_t a, int count, uint32_t reg, int32_t hint);
  void Remove(int32_t x);
  void UnlinkWalked(int32_t x);
  void LinkWalkedAfter(int32_t hint, int32_t x);

  // While recording, a value is referred to by a fixed register, a constant
  // (kFixedRegisters + its index), kNumber + the code of a number (see
  // NumberCode) or kResult + the index of the operation that makes it. The
  // registers of the numbers follow the constants, and the results' follow
  // theirs; how many there are is known only at the end.
  static constexpr uint32_t kResult = 0x80000000u;
  static constexpr uint32_t kNumber = 0x40000000u;
  bool IsNumber(uint32_t ref) const { return (ref & (kResult | kNumber)) == kNumber; }

  TFormulaProgram& p_;
  // The numbers of the text that have no code, then the values of the parts
  // without R and S. Each value is read by one operation only, so a part's
  // value takes the place of one of its operands that is among them. Both
  // lists grow by blocks, never by copying.
  std::deque<double> constants_;
  // The operations as they are recorded: for each its kind, then a and b,
  // each a number of 7-bit groups. Its low bit 1 tells a result by how many
  // operations back it was made, 0 standing for as many as the last result
  // in the same place (a or b) before, since a pass takes the results of the
  // one before it in text order; its low bits 10 a number by its code's m
  // and whether k is not 0, then k if so; 00 a register or a constant. So an
  // operation on the one before it and a letter, or on a result of the
  // pass before and a small whole number, takes three bytes. Finish turns
  // them into the list.
  std::deque<uint8_t> stream_;
  uint32_t op_count_ = 0;
  uint32_t numbers_ = 0;                 // the references to numbers by their code in stream_
  std::array<uint32_t, 2> last_back_{};  // for a and b, how many back the last result was
  void Put(uint64_t v);
  void PutRef(uint32_t ref, int place);
  uint64_t Get(std::deque<uint8_t>::const_iterator& at) const;
  // Set by a part without R and S that fails: every evaluation ends there,
  // so nothing behind it is recorded.
  bool failed_ = false;
  // The working text: for each character a number, whether it is a marker,
  // removed or walked, and the ends of the runs that are not walked. The
  // number is a marker's register, the byte of another character (whose
  // slot is the initial one) and, for a removed character, an end of its
  // run.
  std::vector<uint32_t> slot_;
  std::vector<bool> marker_, removed_, walked_;
  std::vector<int32_t> unwalked_run_;
  std::size_t nodes_ = 0;  // the characters of the working text
  std::size_t close_cursor_ = 0;
  std::size_t length_ = 0;
  // The group being reduced.
  int32_t open_ = kNone, close_ = kNone;
};

void TRecorder::AddNode(uint32_t slot, bool marker) {
  slot_.push_back(slot);
  marker_.push_back(marker);
  ++nodes_;
}

void TRecorder::EncodeOperands(const std::string& coded) {
  // The last character, normally the closing ")", is never examined. A run
  // takes characters up to the text's end; P takes the one behind it.
  const std::size_t n = coded.size();
  slot_.reserve(n);
  marker_.reserve(n);
  std::size_t r = 0;
  for (; r + 1 < n;) {
    const char c = coded[r];
    if (!IsOperandChar(c)) {
      AddChar(c);
      ++r;
    } else if (c == 'P') {
      AddMarker(kRegPi);
      r += 2;
    } else if (c == '.' || (c >= '0' && c <= '9')) {
      std::size_t end = r + 1;
      while (end < n && IsOperandChar(coded[end])) ++end;
      const std::string_view numeral = Numeral(std::string_view(coded).substr(r, end - r));
      const double value = NumeralValue(numeral);
      uint32_t code = 0;
      AddMarker(NumberCode(numeral, value, code) ? kNumber | code : AddConstant(value));
      r = end;
    } else {
      AddMarker(LetterRegister(c));
      ++r;
    }
  }
  for (; r < n; ++r) AddChar(coded[r]);
}

// Both lists are kept as runs over the places of the text: the removed places
// between two characters of the text, and the places that are not walked
// between two walked ones. A run's first place holds its last and its last
// its first (a run of one place holds itself), in slot_ for the removed runs
// (a removed character's register is never read again) and in unwalked_run_
// for the others. So the character behind x is x + 1, or the place behind
// the run that begins there; a removal or a change of walked places joins or
// splits runs at their ends, at a constant cost; and a character costs two
// numbers and three bits.
void TRecorder::Link() {
  const std::size_t n = nodes_;
  length_ = n;
  removed_.assign(n, false);
  walked_.assign(n, false);
  unwalked_run_.assign(n, 0);
  std::size_t run = 0;  // where the run of places not walked began
  for (std::size_t i = 0; i <= n; ++i) {
    if (i < n && !IsWalked(Char(static_cast<int32_t>(i)))) continue;
    if (run < i) {
      unwalked_run_[run] = static_cast<int32_t>(i - 1);
      unwalked_run_[i - 1] = static_cast<int32_t>(run);
    }
    if (i < n) walked_[i] = true;
    run = i + 1;
  }
}

int32_t TRecorder::Next(int32_t x) const {
  int32_t y = x + 1;
  if (U(y) < nodes_ && removed_[U(y)]) y = static_cast<int32_t>(slot_[U(y)]) + 1;
  return U(y) < nodes_ ? y : kNone;
}

int32_t TRecorder::Prev(int32_t x) const {
  const int32_t y = x - 1;  // the first character is never removed
  return y >= 0 && removed_[U(y)] ? static_cast<int32_t>(slot_[U(y)]) - 1 : y;
}

int32_t TRecorder::WalkNext(int32_t x) const {
  int32_t y = x + 1;
  if (U(y) < nodes_ && !walked_[U(y)]) y = unwalked_run_[U(y)] + 1;
  return U(y) < nodes_ ? y : kNone;
}

int32_t TRecorder::WalkPrev(int32_t x) const {
  const int32_t y = x - 1;
  return y >= 0 && !walked_[U(y)] ? unwalked_run_[U(y)] - 1 : y;
}

uint32_t TRecorder::Emit(uint8_t kind, uint32_t a, uint32_t b) {
  if (failed_) return kRegInitial;  // never reached by an evaluation
  if (IsConstant(a) && IsConstant(b)) return Fold(kind, a, b);
  stream_.push_back(kind);
  PutRef(a, 0);
  PutRef(b, 1);
  return kResult | op_count_++;
}

void TRecorder::Put(uint64_t v) {
  for (; v >= 0x80; v >>= 7) stream_.push_back(static_cast<uint8_t>(v | 0x80));
  stream_.push_back(static_cast<uint8_t>(v));
}

void TRecorder::PutRef(uint32_t ref, int place) {
  if ((ref & kResult) != 0) {
    const uint32_t back = op_count_ - (ref & ~kResult);
    Put(static_cast<uint64_t>(back == last_back_[place] ? 0 : back) << 1 | 1);
    last_back_[place] = back;
  } else if (IsNumber(ref)) {
    const uint32_t code = ref & ~kNumber, k = code & 31;
    Put(static_cast<uint64_t>((code >> 5) << 1 | (k != 0 ? 1 : 0)) << 2 | 2);
    if (k != 0) Put(k);
    ++numbers_;
  } else {
    Put(static_cast<uint64_t>(ref) << 2);
  }
}

uint64_t TRecorder::Get(std::deque<uint8_t>::const_iterator& at) const {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *at++;
    v |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return v;
  }
}

// An operation on values known now gives the same value at every
// evaluation, so it is worked out once and its value becomes a constant. One
// that fails fails at every evaluation that reaches it: it keeps its place
// as an operation that gives its message or raises its fault there, after
// whatever comes before it.
uint32_t TRecorder::Fold(uint8_t kind, uint32_t a, uint32_t b) {
  double v = 0.0;
  const TMessageMeaning* message = nullptr;
  try {
    message = Operate(kind, ConstantValue(a), ConstantValue(b), v);
  } catch (const FloatFault& fault) {
    return Fail(static_cast<uint32_t>(fault.Kind()), 1);
  }
  if (message != nullptr) return Fail(static_cast<uint32_t>(message - MessageMeanings().data()), 0);
  for (const uint32_t operand : {a, b}) {
    // Not shared (the slot value, a letter, pi) and not a code.
    if (operand < kFixedRegisters || IsNumber(operand)) continue;
    constants_[operand - kFixedRegisters] = v;
    return operand;
  }
  return AddConstant(v);
}

uint32_t TRecorder::AddConstant(double v) {
  // A reference to a constant must keep clear of kNumber: more constants
  // than that are taken for memory that is not there (a text of more than
  // 2^31 characters, which nothing can record).
  if (constants_.size() >= kNumber - kFixedRegisters) throw std::bad_alloc();
  constants_.push_back(v);
  return kFixedRegisters + static_cast<uint32_t>(constants_.size() - 1);
}

uint32_t TRecorder::Fail(uint32_t what, uint32_t is_fault) {
  stream_.push_back(kOpFail);
  Put(static_cast<uint64_t>(what) << 2);  // no references: taken as they are
  Put(static_cast<uint64_t>(is_fault) << 2);
  ++op_count_;
  failed_ = true;
  return kRegInitial;
}

double TRecorder::ConstantValue(uint32_t ref) const {
  if (IsNumber(ref)) return NumberOfCode(ref & ~kNumber);
  if (ref >= kFixedRegisters) return constants_[ref - kFixedRegisters];
  if (ref == kRegInitial) return kInitialSlot;
  if (ref == kRegPi) return std::numbers::pi;  // the Double 400921FB54442D18
  return 0.0;                                  // a letter other than R and S
}

// The registers of the numbers by their codes: one for all the references
// to a code that recur close enough to be found in a small table, since a
// replay never writes them (a text that uses the same few numbers throughout
// holds each only a few times).
class TNumberRegisters {
 public:
  TNumberRegisters() { table_.fill({0, kNoIndex}); }
  // The index among the numbers' registers of the one that holds code.
  uint32_t Index(uint32_t code) {
    Entry& e = table_[(code * 2654435761u) >> (32 - kTableBits)];
    if (e.index == kNoIndex || e.code != code) {
      e = {code, static_cast<uint32_t>(codes_.size())};
      codes_.push_back(code);
    }
    return e.index;
  }
  uint32_t Count() const { return static_cast<uint32_t>(codes_.size()); }
  // Writes the values from registers on, and forgets them.
  void Write(double* registers) {
    for (const uint32_t code : codes_) *registers++ = NumberOfCode(code);
    Free(codes_);
  }

 private:
  static constexpr int kTableBits = 10;
  static constexpr uint32_t kNoIndex = ~uint32_t{0};
  struct Entry {
    uint32_t code, index;
  };
  std::array<Entry, std::size_t{1} << kTableBits> table_;
  std::deque<uint32_t> codes_;  // by index
};

void TRecorder::Finish() {
  // The registers: the constants, the numbers by their codes, the results.
  // The list is made while the registers are not there yet, with the
  // numbers' indexes in place of their registers (the kind's top bits tell
  // which), and the results' registers placed behind as many numbers as
  // there are references to them, so that the operations as recorded and the
  // registers are never held at once; once the numbers are counted, their
  // registers are written and the results' move down to follow them.
  constexpr uint8_t kNumberA = 0x80, kNumberB = 0x40;
  static_assert(kOpFail < kNumberB);
  const auto first_number = kFixedRegisters + static_cast<uint32_t>(constants_.size());
  const uint32_t first_result_before = first_number + numbers_ + 1;
  TNumberRegisters numbers;
  p_.ops_.resize(op_count_);
  p_.kinds_.resize(op_count_);
  auto at = std::as_const(stream_).begin();
  std::array<uint32_t, 2> last_back{};
  for (uint32_t i = 0; i < op_count_; ++i) {
    uint8_t kind = *at++;
    const auto resolve = [&](int place, uint8_t number_flag) {
      const uint64_t coded = Get(at);
      if ((coded & 1) != 0) {
        const auto back = static_cast<uint32_t>(coded >> 1);
        if (back != 0) last_back[place] = back;
        return first_result_before + i - last_back[place];
      }
      if ((coded & 2) == 0) return static_cast<uint32_t>(coded >> 2);
      kind |= number_flag;
      const auto m = static_cast<uint32_t>(coded >> 3);
      const auto k = (coded & 4) != 0 ? static_cast<uint32_t>(Get(at)) : 0;
      return numbers.Index(m << 5 | k);
    };
    p_.ops_[i].a = resolve(0, kNumberA);
    p_.ops_[i].b = resolve(1, kNumberB);
    p_.kinds_[i] = kind;
  }
  Free(stream_);
  if (IsNumber(p_.result_))
    p_.result_ = first_number + numbers.Index(p_.result_ & ~kNumber);
  else if ((p_.result_ & kResult) != 0)
    p_.result_ = first_result_before + (p_.result_ & ~kResult);
  p_.first_result_ = first_number + numbers.Count();
  const uint32_t shift = first_result_before - p_.first_result_;
  if (p_.result_ >= first_result_before) p_.result_ -= shift;
  p_.registers_.assign(p_.first_result_ + op_count_, 0.0);
  p_.registers_[kRegInitial] = kInitialSlot;
  p_.registers_[kRegPi] = std::numbers::pi;
  std::copy(constants_.begin(), constants_.end(), p_.registers_.begin() + kFixedRegisters);
  Free(constants_);
  numbers.Write(p_.registers_.data() + first_number);
  for (uint32_t i = 0; i < op_count_; ++i) {
    uint8_t& kind = p_.kinds_[i];
    if (kind == kOpFail) continue;  // its operands are no registers
    const auto place = [&](uint32_t& ref, uint8_t number_flag) {
      if ((kind & number_flag) != 0)
        ref += first_number;
      else if (ref >= first_result_before)
        ref -= shift;
    };
    place(p_.ops_[i].a, kNumberA);
    place(p_.ops_[i].b, kNumberB);
    kind &= static_cast<uint8_t>(~(kNumberA | kNumberB));
  }
  MarkOnlyROrS();
}

void TRecorder::MarkOnlyROrS() {
  // Each kind's top bits say, while this runs, whether its operation depends
  // on R (kDependsR) and on S (kDependsS); then only those on one of them
  // alone keep their mark. An operation of one operand does not read its b.
  constexpr uint8_t kDependsR = kOnlyR, kDependsS = kOnlyS;
  const auto depends = [&](uint32_t ref) -> uint8_t {
    if (ref == kRegR) return kDependsR;
    if (ref == kRegS) return kDependsS;
    if (ref < p_.first_result_) return 0;
    return p_.kinds_[ref - p_.first_result_] & static_cast<uint8_t>(kDependsR | kDependsS);
  };
  for (uint32_t i = 0; i < op_count_; ++i) {
    uint8_t& kind = p_.kinds_[i];
    if (kind == kOpFail) continue;  // its operands are no registers
    const bool one_operand = kind == kOpNegate || kind >= kOpFunction;
    kind |= static_cast<uint8_t>(depends(p_.ops_[i].a) | (one_operand ? 0 : depends(p_.ops_[i].b)));
  }
  constexpr uint8_t kBoth = kDependsR | kDependsS;
  for (uint32_t i = 0; i < op_count_; ++i) {
    uint8_t& kind = p_.kinds_[i];
    if ((kind & kBoth) == kBoth) kind &= static_cast<uint8_t>(~kBoth);
    if ((kind & kBoth) == kDependsS) p_.s_only_.push_back(i);
  }
}

void TRecorder::Run(std::string&& coded) {
  EncodeOperands(coded);
  Free(coded);
  Link();
  Reduce();
  Free(slot_), Free(marker_), Free(removed_), Free(walked_), Free(unwalked_run_);
  Finish();
}

int32_t TRecorder::FirstClose() {
  while (close_cursor_ < nodes_ && Char(static_cast<int32_t>(close_cursor_)) != ')')
    ++close_cursor_;
  return close_cursor_ < nodes_ ? static_cast<int32_t>(close_cursor_) : kNone;
}

void TRecorder::Reduce() {
  // Groups in the order in which they close: the first ")", back to the
  // nearest "(" before it. What lies between them in the walked list are the
  // group's operators, which its reduction takes out.
  while (length_ > 1) {
    if (failed_) return;
    close_ = FirstClose();
    open_ = close_ == kNone ? kNone : WalkPrev(close_);
    while (open_ != kNone && Char(open_) != '(') open_ = WalkPrev(open_);
    if (open_ == kNone) {
      p_.end_ = End::kMalformed;
      return;
    }
    ReduceGroup();
  }
  if (!failed_) p_.result_ = Reg(0);  // the first character is never removed
}

void TRecorder::ReduceGroup() {
  // An empty group goes straight to the closing step. The passes keep the
  // group's "(" and its end in the walked list, whatever they become, so that
  // each pass walks from the one to the other.
  if (Next(open_) != close_) {
    BinaryPass(kPowerPass);  // left-associative: 2^3^2 is (2^3)^2
    FunctionPass();
    BinaryPass(kProductPass);  // from the left: 8/4/2 is 1
    UnaryMinus();
    BinaryPass(kSumPass);  // from the left: 10-4-3 is 3
  }
  // Closing: the marker at the former "(" takes the slot behind it, whatever
  // the three characters from the "(" on are.
  const int32_t first = Next(open_);
  Replace(open_, 2, first == kNone ? kRegInitial : Reg(first), kNone);
  UnlinkWalked(open_);
  if (close_ != open_ && Char(close_) != ')') UnlinkWalked(close_);
}

template <class Apply>
void TRecorder::Walk(Pass pass, Apply apply) {
  // From the group's "(" to its end over the walked list; after a
  // replacement the character behind the operand takes its place, so it is
  // looked at next.
  if (close_ == open_ || Next(open_) == close_) return;
  for (int32_t q = WalkNext(open_); q != close_;) {
    if (PassOf(Char(q)) != pass) {
      q = WalkNext(q);
      continue;
    }
    const int32_t right = Next(q);
    int32_t after = WalkNext(q);
    if (after == right) after = WalkNext(right);
    if (apply(q, right) == close_) return;  // the operand was the group's ")"
    q = after;
  }
}

void TRecorder::BinaryPass(Pass pass) {
  // The operator takes the characters directly on both its sides.
  Walk(pass, [this, pass](int32_t q, int32_t right) {
    const char c = Char(q);
    const int32_t left = Prev(q);
    uint8_t kind = kOpPower;
    if (pass == kProductPass) kind = c == '*' ? kOpMultiply : kOpDivide;
    if (pass == kSumPass) kind = c == '+' ? kOpAdd : kOpSubtract;
    const uint32_t result = Emit(kind, Reg(left), Reg(right));
    Replace(left, 2, result, WalkPrev(q));
    return left;
  });
}

void TRecorder::FunctionPass() {
  // A code takes the character directly behind it; the marker it leaves is
  // no code.
  Walk(kFunctionPass, [this](int32_t q, int32_t right) {
    const auto code = static_cast<unsigned char>(Char(q));
    Replace(q, 1, Emit(FunctionOp(code), Reg(right)), kNone);
    return q;
  });
}

void TRecorder::UnaryMinus() {
  // The code at the group's first place negates what follows it, which may
  // lie behind the group when the passes have collapsed it.
  const int32_t first = Next(open_);
  if (first == kNone || static_cast<unsigned char>(Char(first)) != kUnaryMinus) return;
  const int32_t operand = Next(first);
  const uint32_t result = Emit(kOpNegate, operand == kNone ? kRegInitial : Reg(operand));
  Replace(first, 1, result, open_);
}

void TRecorder::Replace(int32_t a, int count, uint32_t reg, int32_t hint) {
  bool took_end = false;
  for (; count > 0; --count) {
    const int32_t x = Next(a);
    if (x == kNone) break;
    took_end = took_end || x == close_;
    Remove(x);
  }
  marker_[U(a)] = true;
  slot_[U(a)] = reg;
  if (took_end) {
    close_ = a;
    if (!Walked(a)) LinkWalkedAfter(hint, a);
  } else if (a != open_ && a != close_) {
    UnlinkWalked(a);
  }
}

void TRecorder::Remove(int32_t x) {
  // x is never the first character. It joins the removed runs on its sides.
  UnlinkWalked(x);
  removed_[U(x)] = true;
  uint32_t first = static_cast<uint32_t>(x), last = first;
  if (removed_[U(x - 1)]) first = slot_[U(x - 1)];
  if (U(x + 1) < nodes_ && removed_[U(x + 1)]) last = slot_[U(x + 1)];
  slot_[first] = last;
  slot_[last] = first;
  --length_;
}

void TRecorder::UnlinkWalked(int32_t x) {
  // x joins the runs not walked on its sides.
  if (!Walked(x)) return;
  walked_[U(x)] = false;
  int32_t first = x, last = x;
  if (x > 0 && !walked_[U(x - 1)]) first = unwalked_run_[U(x - 1)];
  if (U(x + 1) < nodes_ && !walked_[U(x + 1)]) last = unwalked_run_[U(x + 1)];
  unwalked_run_[U(first)] = last;
  unwalked_run_[U(last)] = first;
}

void TRecorder::LinkWalkedAfter(int32_t hint, int32_t x) {
  // hint is the walked character before x, so x splits the run not walked
  // that begins behind hint.
  const int32_t first = hint + 1, last = unwalked_run_[U(first)];
  walked_[U(x)] = true;
  if (first < x) {
    unwalked_run_[U(first)] = x - 1;
    unwalked_run_[U(x - 1)] = first;
  }
  if (x < last) {
    unwalked_run_[U(x + 1)] = last;
    unwalked_run_[U(last)] = x + 1;
  }
}

void TFormulaProgram::Record(std::string_view formula) {
  // The text is taken once the recording is made, so that it is not held
  // beside the working text; what was recorded before goes first (the text
  // too, unless formula is read from it).
  const bool reads_held = !formula.empty() &&
                          std::less_equal<const char*>()(text_.data(), formula.data()) &&
                          std::less<const char*>()(formula.data(), text_.data() + text_.size());
  if (!reads_held) Free(text_);
  Free(ops_);
  Free(kinds_);
  Free(registers_);
  first_result_ = kFixedRegisters;
  result_ = kRegInitial;
  end_ = End::kValue;
  r_kept_ = false;
  Free(s_only_);
  Free(s_kept_);
  Free(s_index_);
  s_room_ = s_count_ = s_next_ = 0;
  s_table_failed_ = false;
  std::string coded;
  coded.reserve(formula.size() + 2);
  coded.push_back('(');
  for (const char c : formula) coded.push_back(Upper(c));
  coded.push_back(')');
  CodeNames(coded);
  try {
    TRecorder(*this).Run(std::move(coded));
  } catch (const FloatFault& fault) {
    // A numeral beyond the Double range: every evaluation of this text
    // faults in its preparation, before anything else happens.
    Free(ops_);
    Free(kinds_);
    registers_.assign(kFixedRegisters, 0.0);
    end_ = End::kFault;
    fault_ = fault.Kind();
  }
  text_.assign(formula);
  text_.shrink_to_fit();
  if (end_ != End::kFault) MakeSRoom();
}

}  // namespace quorvane::evaluator
