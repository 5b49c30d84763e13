// The formula evaluator: the holder of the variables a formula can name and
// the evaluation of one formula text (Windows-1250 bytes) to one number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The value Evaluate gives, with a message, when a domain error stops it.
inline constexpr double FailureValue = 1e20;

class TCalculForm {
 public:
  // The variables X, Y, Z, T, J, R, S, C and N of a formula. Only R and S are
  // ever written (by the mesh); the others stand for 0.
  double X = 0.0, Y = 0.0, Z = 0.0, T = 0.0, J = 0.0, R = 0.0, S = 0.0, C = 0.0;
  int32_t N = 0;

  // Evaluates the formula for the current variables. value receives the
  // result, or FailureValue when a domain error sets message (Czech,
  // Windows-1250); message is emptied first and set only by such an error.
  // Arithmetic faults are raised as FloatFault and not caught here.
  void Evaluate(std::string_view formula, double& value, std::string& message);

  // A copy of the text with a to z in capitals; every other byte unchanged.
  static std::string UpperText(std::string_view text);
  // The text upper-cased, with its function names and leading minus signs
  // replaced by the one-byte codes 199 to 211.
  static std::string EncodeFunctions(std::string_view text);
  // The power operator: base raised to exponent.
  static double Power(double base, double exponent);
  // The product 2 * 3 * ... * n for n the truncation of x (1 for x <= 1),
  // exact up to the Double range; beyond it, the overflow fault.
  static double Factorial(double x);

 private:
  // The passes work on the text in place; positions are 0-based here, so the
  // character at index i is at position i + 1 of the working text.
  static void UpperInPlace(std::string& text);
  // The function pass proper, on a text already upper-cased.
  static void CodeNamesInPlace(std::string& text);
  // Fills the value table and replaces numbers, constants and variables of
  // text_ by the marker "h".
  void EncodeOperands();
  // Reduces the group from the "(" at index open to the ")" at index close,
  // whose characters fall into the classes present; returns the domain
  // error's message, or nullptr. The group must end the front part
  // (close + 1 == front_).
  const char* ReduceGroup(std::size_t open, std::size_t close, uint8_t present);
  // Brings characters from the back part to the front part until the front
  // holds the indices below k or the back is empty.
  void Reach(std::size_t k);
  // The slot of index i, after Reach(i + 1): the initial value past the end.
  double FrontSlot(std::size_t i) const;
  // Replaces the indices a to b by a marker, after Reach(b + 1).
  void ReplaceInFront(std::size_t a, std::size_t b);

  // Working text and value table of one evaluation, kept between calls only
  // so that their storage is reused. During the reduction the text is a gap
  // buffer: indices below front_ are text_[0, front_), the rest is
  // text_[back_, text_.size()), each character's slot at the same place in
  // slots_. The reduction works at the front's end only, so the text behind
  // the current group is never moved by it. The table has three slots of
  // the initial value behind text_.size(): the slots past the text's end,
  // which a shift or the closing step reads.
  std::string text_;
  std::vector<double> slots_;
  std::size_t front_ = 0;
  std::size_t back_ = 0;
};

}  // namespace quorvane
