#pragma once

#include <cstdint>

namespace forms {

// The value types of the forms: whole numbers of 16 and 32 bits, and a variant that is either
// empty or holds a whole number.
using Int16 = std::int16_t;
using Int32 = std::int32_t;

// An empty variant stands for "no value yet" and reads as 0 wherever a number is expected, so
// it compares equal to 0.
class Variant {
  public:
    enum class Kind { Empty, Short, Long };  // what it holds: nothing, an Int16, an Int32

    constexpr Variant() = default;
    constexpr Variant(Int16 value) : kind_(Kind::Short), value_(value) {}
    constexpr Variant(Int32 value) : kind_(Kind::Long), value_(value) {}

    constexpr Kind GetKind() const { return kind_; }
    constexpr bool IsEmpty() const { return kind_ == Kind::Empty; }
    constexpr Int32 ToInt32() const { return value_; }

    friend constexpr bool operator==(const Variant& a, Int32 b) { return a.value_ == b; }

  private:
    Kind kind_ = Kind::Empty;
    Int32 value_ = 0;  // stays 0 while empty
};

}  // namespace forms
