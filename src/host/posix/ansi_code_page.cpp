#include "host/posix/ansi_code_page.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace tavrel::posix {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

bool IsContinuation(std::uint8_t byte) noexcept { return (byte & 0xC0U) == 0x80U; }

// Decodes one well-formed UTF-8 sequence at bytes[i]; returns its length,
// or 0 when the bytes there are not one (overlong forms, surrogates and
// values above U+10FFFF included).
std::uint32_t DecodeSequence(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t i,
                             char32_t& code_point) noexcept {
  const std::uint8_t lead = bytes[i];
  if (lead < 0x80U) {
    code_point = lead;
    return 1;
  }
  std::uint32_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    minimum = 0x80;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    minimum = 0x800;
    code_point = lead & 0x0FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    minimum = 0x10000;
    code_point = lead & 0x07U;
  } else {
    return 0;
  }
  if (count - i < length) {
    return 0;
  }
  for (std::uint32_t k = 1; k < length; ++k) {
    if (!IsContinuation(bytes[i + k])) {
      return 0;
    }
    code_point = (code_point << 6U) | (bytes[i + k] & 0x3FU);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < minimum || code_point > 0x10FFFF || surrogate) {
    return 0;
  }
  return length;
}

// Counts units and writes them while they fit; a result of 0 tells that
// the output given was too small.
template <typename Unit>
class Sink {
public:
  Sink(Unit* out, std::uint32_t capacity) noexcept : out_(out), capacity_(capacity) {}
  void Put(std::uint32_t unit) noexcept {
    if (out_ != nullptr && count_ < capacity_) {
      out_[count_] = static_cast<Unit>(unit);
    }
    ++count_;
  }
  [[nodiscard]] std::uint32_t Result() const noexcept {
    return out_ != nullptr && count_ > capacity_ ? 0 : count_;
  }

private:
  Unit* out_;
  std::uint32_t capacity_;
  std::uint32_t count_ = 0;
};

using UnitSink = Sink<char16_t>;
using ByteSink = Sink<std::uint8_t>;

void PutUtf8(ByteSink& sink, char32_t code_point) noexcept {
  if (code_point < 0x80) {
    sink.Put(code_point);
  } else if (code_point < 0x800) {
    sink.Put(0xC0U | (code_point >> 6U));
    sink.Put(0x80U | (code_point & 0x3FU));
  } else if (code_point < 0x10000) {
    sink.Put(0xE0U | (code_point >> 12U));
    sink.Put(0x80U | ((code_point >> 6U) & 0x3FU));
    sink.Put(0x80U | (code_point & 0x3FU));
  } else {
    sink.Put(0xF0U | (code_point >> 18U));
    sink.Put(0x80U | ((code_point >> 12U) & 0x3FU));
    sink.Put(0x80U | ((code_point >> 6U) & 0x3FU));
    sink.Put(0x80U | (code_point & 0x3FU));
  }
}

// ASCII units stand for themselves in both directions, so a text that is
// ASCII throughout, the common case, is checked and converted a vector of
// units at a time.
template <typename Unit, std::uint32_t kLanes>
using Vector [[gnu::vector_size(kLanes * sizeof(Unit))]] = Unit;

template <std::uint32_t kLanes, typename Unit>
Vector<Unit, kLanes> Load(const Unit* at) noexcept {
  Vector<Unit, kLanes> lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

// Whether no lane has a bit set: the lanes read as whole words.
template <typename Lanes>
bool AllZero(const Lanes& lanes) noexcept {
  using Word =
      std::conditional_t < sizeof lanes<sizeof(std::uint64_t), std::uint32_t, std::uint64_t>;
  std::array<Word, sizeof lanes / sizeof(Word)> words{};
  std::memcpy(words.data(), &lanes, sizeof lanes);
  Word any = 0;
  for (const Word word : words) {
    any |= word;
  }
  return any == 0;
}

// Checks kLanes units from in and, when all are ASCII, converts them into
// out unless it is null.
template <std::uint32_t kLanes, typename From, typename To>
bool ConvertAsciiLanes(const From* in, To* out) noexcept {
  const Vector<From, kLanes> lanes = Load<kLanes>(in);
  if (!AllZero(lanes & static_cast<From>(~0x7FU))) {
    return false;
  }
  if (out != nullptr) {
    const auto converted = __builtin_convertvector(lanes, Vector<To, kLanes>);
    std::memcpy(out, &converted, sizeof converted);
  }
  return true;
}

// Whether all count units (at least kLanes) are ASCII, converting them as
// it goes: whole vectors from the start, then the last kLanes units, which
// overlap units already done with the same values.
template <std::uint32_t kLanes, typename From, typename To>
bool ConvertAsciiText(const From* in, std::uint32_t count, To* out) noexcept {
  for (std::uint32_t i = 0;; i += kLanes) {
    const std::uint32_t at = std::min(i, count - kLanes);
    if (!ConvertAsciiLanes<kLanes>(in + at, out == nullptr ? nullptr : out + at)) {
      return false;
    }
    if (at + kLanes == count) {
      return true;
    }
  }
}

// Whether the text is ASCII throughout and fits out (or out is null, for
// the count alone); it is then converted. Otherwise out may hold some of
// it, which the general conversion writes again.
template <typename From, typename To>
bool ConvertedAscii(const From* in, std::uint32_t count, To* out, std::uint32_t capacity) noexcept {
  constexpr std::uint32_t kWide = 8;
  constexpr std::uint32_t kNarrow = 4;
  if (out != nullptr && count > capacity) {
    return false;
  }
  if (count >= kWide) {
    return ConvertAsciiText<kWide>(in, count, out);
  }
  if (count >= kNarrow) {
    return ConvertAsciiText<kNarrow>(in, count, out);
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    if (in[k] >= 0x80U) {
      return false;
    }
    if (out != nullptr) {
      out[k] = static_cast<To>(in[k]);
    }
  }
  return true;
}

// The general conversions. Kept out of line, so that a text that is
// ASCII throughout does not pay for their registers.
[[gnu::noinline]] std::uint32_t Decode(const std::uint8_t* bytes, std::uint32_t count,
                                       char16_t* out, std::uint32_t capacity) noexcept {
  UnitSink sink(out, capacity);
  std::uint32_t i = 0;
  while (i < count) {
    char32_t code_point = 0;
    const std::uint32_t length = DecodeSequence(bytes, count, i, code_point);
    if (length == 0) {
      sink.Put(kEscapeBase + bytes[i]);
      ++i;
      continue;
    }
    if (code_point >= 0x10000) {
      const char32_t offset = code_point - 0x10000;
      sink.Put(0xD800 + (offset >> 10U));
      sink.Put(0xDC00 + (offset & 0x3FFU));
    } else {
      sink.Put(code_point);
    }
    i += length;
  }
  return sink.Result();
}

[[gnu::noinline]] std::uint32_t Encode(const char16_t* units, std::uint32_t count,
                                       std::uint8_t* out, std::uint32_t capacity) noexcept {
  ByteSink sink(out, capacity);
  for (std::uint32_t i = 0; i < count; ++i) {
    const char16_t unit = units[i];
    const bool high = IsHighSurrogate(unit);
    const bool low = IsLowSurrogate(unit);
    if (high && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      const char32_t code_point =
          0x10000 + ((char32_t{unit} - 0xD800) << 10U) + (char32_t{units[i + 1]} - 0xDC00);
      PutUtf8(sink, code_point);
      ++i;
    } else if (low && unit >= 0xDC80 && unit <= 0xDCFF) {
      sink.Put(unit - kEscapeBase);
    } else if (high || low) {
      sink.Put('?');
    } else {
      PutUtf8(sink, unit);
    }
  }
  return sink.Result();
}

}  // namespace

std::uint32_t BytesToUtf16(const std::uint8_t* bytes, std::uint32_t count, char16_t* out,
                           std::uint32_t capacity) noexcept {
  return ConvertedAscii(bytes, count, out, capacity) ? count : Decode(bytes, count, out, capacity);
}

std::uint32_t Utf16ToBytes(const char16_t* units, std::uint32_t count, std::uint8_t* out,
                           std::uint32_t capacity) noexcept {
  return ConvertedAscii(units, count, out, capacity) ? count : Encode(units, count, out, capacity);
}

}  // namespace tavrel::posix
